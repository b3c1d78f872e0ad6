#pragma once
// An empty folder for the running test suite, named after it and the process: the program's folder
// in the tests that load or start the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path freshTestFolder()
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("linetta_" + std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "_" +
         std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
