#pragma once

// What a list shows in its place when it has nothing to show: a dimmed
// symbol, a bold title and a short description, centred ("No saved codes").
// The panel lets clicks through to the list beneath it.

#include <QWidget>

class QLabel;

namespace velmora {

class StatePanel : public QWidget {
    Q_OBJECT
public:
    /// Its parts are named "<objectName>.symbol", ".title" and ".description".
    StatePanel(const QString &objectName, const QString &symbolName, const QString &title,
               const QString &description, QWidget *parent = nullptr);

    /// Shown as plain text, never as markup: it may quote what the user typed.
    void setTitle(const QString &title);
    void setDescriptionVisible(bool visible);

    /// Draws the symbol again, as the palette and scale now are.
    void refreshSymbol();

private:
    QString m_symbolName;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
};

} // namespace velmora
