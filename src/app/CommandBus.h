#pragma once

// Menu commands reach the main window only through these counters: a menu
// item bumps its counter, the window reacts to the change. The values carry no
// meaning; only a change does.

#include <QObject>

#include <cstdint>

namespace velmora {

class CommandBus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::int64_t newCode() const { return m_newCode; }
    std::int64_t saveToLibrary() const { return m_saveToLibrary; }
    std::int64_t exportCode() const { return m_exportCode; }
    std::int64_t copyImage() const { return m_copyImage; }
    std::int64_t addSamples() const { return m_addSamples; }

    void raiseNewCode() { emit newCodeChanged(++m_newCode); }
    void raiseSaveToLibrary() { emit saveToLibraryChanged(++m_saveToLibrary); }
    void raiseExportCode() { emit exportCodeChanged(++m_exportCode); }
    void raiseCopyImage() { emit copyImageChanged(++m_copyImage); }
    void raiseAddSamples() { emit addSamplesChanged(++m_addSamples); }

signals:
    void newCodeChanged(std::int64_t value);
    void saveToLibraryChanged(std::int64_t value);
    void exportCodeChanged(std::int64_t value);
    void copyImageChanged(std::int64_t value);
    void addSamplesChanged(std::int64_t value);

private:
    std::int64_t m_newCode = 0;
    std::int64_t m_saveToLibrary = 0;
    std::int64_t m_exportCode = 0;
    std::int64_t m_copyImage = 0;
    std::int64_t m_addSamples = 0;
};

} // namespace velmora
