/*
 * Lets QCOMPARE print message boxes readably when it reports a failure. The form for a list calls
 * the form for one box on each entry and joins the results line by line.
 */
#pragma once

#include <QTest>
#include <vector>

#include "messages/user_message.h"

namespace zentara {

// Lets QCOMPARE print the boxes it compares.
inline char* toString(const UserMessage& message) {
  return QTest::toString(
      QStringLiteral("{\"%1\", \"%2\", icon %3, buttons %4}")
          .arg(QString::fromStdString(message.Text), QString::fromStdString(message.Caption))
          .arg(static_cast<int>(message.Icon))
          .arg(static_cast<int>(message.Buttons)));
}

inline char* toString(const std::vector<UserMessage>& messages) {
  QString text;
  for (const UserMessage& message : messages) {
    char* one = toString(message);
    text += QString::fromUtf8(one) + QStringLiteral("\n");
    // QTest::toString hands back a buffer made with new[]. Each piece is freed as soon as its text
    // is copied, so the loop leaks nothing.
    delete[] one;
  }
  return QTest::toString(text);
}

}  // namespace zentara
