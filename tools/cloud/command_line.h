#pragma once

#include <QCommandLineParser>

#include <cstdio>
#include <initializer_list>
#include <string>

// What the cloud tools' programs share on the command line.
namespace command_line {

inline void print(FILE *stream, const std::string &text)
{
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

// Prints "program: message" to standard error and ends the program.
[[noreturn]] void fail(const std::string &message, int code = 1);

// --database, else the first of the environment variables that is set; empty when none is.
std::string databaseUrl(const QCommandLineParser &parser, std::initializer_list<const char *> variables);

} // namespace command_line
