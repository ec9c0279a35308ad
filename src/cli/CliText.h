#pragma once

// The translation context of every velmora-cli message, "VelmoraCli": the
// command sources write CliText::tr("…").

#include <QCoreApplication>

namespace velmora {

struct CliText {
    Q_DECLARE_TR_FUNCTIONS(VelmoraCli)
};

} // namespace velmora
