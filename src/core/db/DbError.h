#pragma once
#include <QString>
#include <stdexcept>

// A database failure: a lost connection, a missing table or column, a rejected statement,
// or a NULL used where a value is needed. Every event handler's guard shows it.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
