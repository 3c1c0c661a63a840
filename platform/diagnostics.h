// One line on standard error for every correction or refusal the engine makes,
// prefixed with the name of the program that says it ("lens-engine: ...").
// Standard output stays empty: the front end never reads the console.
#pragma once

namespace platform {

// The prefix of every line; "lens-engine" unless the program sets its own.
void set_program_name(const char* name);
const char* program_name();

// printf-style; the line end is added.
void report_problem(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace platform
