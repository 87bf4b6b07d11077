/*
 * Rethrows the exception so that its type selects the text; `e` must not be null.
 */
#include "app/storage/exception_text.h"

#include <utility>

namespace tommerly::app {

std::string ExceptionText(std::exception_ptr e) {
    try {
        std::rethrow_exception(std::move(e));
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace tommerly::app
