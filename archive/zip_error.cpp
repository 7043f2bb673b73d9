// libzip's error texts.
#include "archive/zip_error.h"

namespace archive {

// Turns libzip errors into strings; the form taking codes builds a temporary error and releases it
// only after its text is copied.
std::string zipErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown error";
}

std::string zipErrorText(int zipErrorCode, int systemErrno) {
    zip_error_t e;
    zip_error_init(&e);
    zip_error_set(&e, zipErrorCode, systemErrno);
    std::string text = zipErrorText(&e);
    zip_error_fini(&e);
    return text;
}

}  // namespace archive
