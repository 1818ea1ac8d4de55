/*
 * Reports one error line, prefixed with the program name, to stderr and returns the caller's exit
 * code unchanged.
 */
#include "args.h"

#include <cstdio>

namespace satchel {

int Complain(const std::string& message, int code) {
    std::fprintf(stderr, "satchel: %s\n", message.c_str());
    return code;
}

}  // namespace satchel
