#pragma once

// Translations of the user's language, for the app and velmora-cli alike.
// Message contexts follow the code: a QObject's class name for its tr(), the
// file's unit name for the helpers declared with Q_DECLARE_TR_FUNCTIONS.

namespace velmora {

/// Loads velmora_<language>.qm for the system locale from the installed
/// share/velmora/translations folder beside the program, when there is one,
/// and installs it in the running application. Call once after the
/// application object exists; English needs no file.
void installTranslations();

} // namespace velmora
