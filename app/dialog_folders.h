#pragma once
// The folder a file dialog starts in: the document's own, else the one the user last chose for the
// kind of dialog, else the home folder; never the program's folder for want of a better one.
#include <string>

std::string dialogStartFolder(const std::string& documentPath, const std::string& remembered,
                              const char* home);
// dialogStartFolder with this process's home folder.
std::string dialogStartFolder(const std::string& documentPath, const std::string& remembered);
