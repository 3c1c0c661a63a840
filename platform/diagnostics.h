// One line on standard error for every correction or refusal the engine makes.
// Standard output stays empty: the front end never reads the console.
#pragma once

namespace platform {

// printf-style; the line end is added.
void report_problem(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace platform
