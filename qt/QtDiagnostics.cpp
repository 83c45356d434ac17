/*
 * Writes a stopped routine's name and reason as one "routine: reason" debug line.
 */
#include "qt/QtDiagnostics.h"

#include <QString>

namespace vendrel {

Q_LOGGING_CATEGORY(routinesLog, "vendrel.routines", QtWarningMsg)

void QtDiagnostics::routineStopped(std::string_view routine, std::string_view reason) {
  // The sizes are passed because a string_view need not end in a null; noquote() prevents added
  // quotes and escapes.
  qCDebug(routinesLog).noquote() << QString::fromUtf8(routine.data(),
                                                      static_cast<qsizetype>(routine.size())) +
                                        ": " +
                                        QString::fromUtf8(reason.data(),
                                                          static_cast<qsizetype>(reason.size()));
}

} // namespace vendrel
