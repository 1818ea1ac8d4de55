// The one shape of an operation that can fail: a value, or an error with its
// kind and a message a person can read. Callers branch on ok() and the kind,
// never on the message's words; the message is for the person at the end.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace base {

enum class ErrorKind {
    Invalid,      // the input is not acceptable; nothing was changed
    NotFound,     // what was asked for does not exist
    Unavailable,  // a file, service or peer could not be reached or read; a later try may work
    Refused,      // a service, a peer or a rule said no
    Failed,       // anything else: a library or the system failed
};

struct Error {
    ErrorKind kind = ErrorKind::Failed;
    std::string message;
};

inline Error Fail(ErrorKind kind, std::string message) { return Error{kind, std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }

    const Error& error() const { return error_; }
    ErrorKind kind() const { return error_.kind; }
    const std::string& message() const { return error_.message; }

private:
    std::optional<T> value_;
    Error error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : failed_(true), error_(std::move(error)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    const Error& error() const { return error_; }
    ErrorKind kind() const { return error_.kind; }
    const std::string& message() const { return error_.message; }

private:
    bool failed_ = false;
    Error error_;
};

}  // namespace base
