#pragma once

// How velmora-cli reports a failure: an exit status and one sentence.

#include <QString>

namespace velmora {

/// The process exit status of velmora-cli.
enum class CliExit : int {
    done = 0,
    badUsage = 1,       ///< unknown command or option, missing or extra argument
    badInput = 2,       ///< INPUT unreadable or not a valid saved code or payload
    cannotEncode = 3,   ///< nothing to encode, or the content does not fit
    cannotWrite = 4,    ///< the output could not be written
    someRowsFailed = 5, ///< batch: some rows were not written (the report says why)
    doesNotScan = 5,    ///< done, but the result does not scan (export --verify wrote nothing)
};

/// A failure to report: the exit status and one sentence for stderr, without
/// the "velmora-cli: " prefix.
struct CliFailure {
    CliExit exit = CliExit::badUsage;
    QString message;
    bool operator==(const CliFailure &) const = default;
};

} // namespace velmora
