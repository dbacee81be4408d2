// SPDX-License-Identifier: GPL-3.0-or-later
// Failures of the thread framework. A failure that escapes a thread body is
// captured as one of these and raised again in the thread that runs it.
#pragma once

#include "defines/SourcePosition.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>

namespace Threads {

// A failure with a message, a second text (the inner message: what the failed
// body said, or the reason of a start failure) and the position that raised it.
class Exception : public std::exception {
public:
    Exception(const QString& message, const QString& innerMessage,
              SourcePosition where = SourcePosition::here());

    const char* what() const noexcept override; // the message in UTF-8
    const QString& message() const noexcept { return message_; }
    const QString& innerMessage() const noexcept { return innerMessage_; }
    SourcePosition where() const noexcept { return where_; }
    void setWhere(SourcePosition where) noexcept { where_ = where; }

    // A copy of the same dynamic type, and raising that type.
    virtual std::unique_ptr<Exception> clone() const;
    [[noreturn]] virtual void raise() const;

private:
    QString message_;
    QString innerMessage_;
    QByteArray utf8_;
    SourcePosition where_;
};

} // namespace Threads

// A thread body failed with an ordinary exception, a thread could not be
// started, or a thread was abandoned.
class EKnownThreadingException : public Threads::Exception {
public:
    using Threads::Exception::Exception;
    std::unique_ptr<Threads::Exception> clone() const override;
    [[noreturn]] void raise() const override;
};

// A thread body failed with something that is not a std::exception.
class EUnknownThreadingException : public Threads::Exception {
public:
    using Threads::Exception::Exception;
    std::unique_ptr<Threads::Exception> clone() const override;
    [[noreturn]] void raise() const override;
};
