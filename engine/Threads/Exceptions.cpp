// SPDX-License-Identifier: GPL-3.0-or-later
#include "Threads/Exceptions.h"

namespace Threads {

// The message is cached as UTF-8 here so that what() can return a pointer that lives exactly as
// long as the exception.
Exception::Exception(const QString& message, const QString& innerMessage, SourcePosition where)
    : message_(message), innerMessage_(innerMessage), utf8_(message.toUtf8()), where_(where) {}

const char* Exception::what() const noexcept {
    return utf8_.constData();
}

// Copying here yields a plain Exception, so each subclass overrides clone and raise to keep its
// own dynamic type.
std::unique_ptr<Exception> Exception::clone() const {
    return std::make_unique<Exception>(*this);
}

void Exception::raise() const {
    throw *this;
}

} // namespace Threads

// The copy carries its own utf8_, so what() stays valid after the original is gone.
std::unique_ptr<Threads::Exception> EKnownThreadingException::clone() const {
    return std::make_unique<EKnownThreadingException>(*this);
}

void EKnownThreadingException::raise() const {
    throw *this;
}

std::unique_ptr<Threads::Exception> EUnknownThreadingException::clone() const {
    return std::make_unique<EUnknownThreadingException>(*this);
}

void EUnknownThreadingException::raise() const {
    throw *this;
}
