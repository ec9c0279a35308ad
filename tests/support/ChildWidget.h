#pragma once

// Finding a named child of a widget under test; a missing name fails the test.

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace velmora::test {

template <typename T>
T *child(const QObject &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found)
        ADD_FAILURE() << "no child named " << name.toStdString();
    return found;
}

template <typename T>
T *child(const QObject &parent, const char *name)
{
    return child<T>(parent, QString::fromLatin1(name));
}

} // namespace velmora::test
