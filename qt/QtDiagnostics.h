#pragma once

#include "platform/Diagnostics.h"

#include <QLoggingCategory>

namespace vendrel {

// The routines' notes: "vendrel.routines", silent unless QT_LOGGING_RULES=vendrel.*=true.
Q_DECLARE_LOGGING_CATEGORY(routinesLog)

// Writes each note of a routine that stopped to the "vendrel.routines" category at debug level.
class QtDiagnostics : public Diagnostics {
public:
  void routineStopped(std::string_view routine, std::string_view reason) override;
};

} // namespace vendrel
