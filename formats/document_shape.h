#pragma once
// The size and layer count a file announces, read from its header alone: what opening it will ask of
// the machine, known before anything is decoded.
#include <cstdint>
#include <string>

struct DocumentShape {
    int64_t width = 0;
    int64_t height = 0;
    int64_t layers = 1;  // pictures and files whose count needs more than the header: one
};

// False when the file is none of the kinds the program opens or its header is short.
bool readDocumentShape(const std::string& path, DocumentShape& shape);
