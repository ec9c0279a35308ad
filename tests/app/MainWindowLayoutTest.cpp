// The main window's keyboard, layout and accessibility: focus, the wheel,
// undo, search, narrow and remembered windows, the Tab order and the names a
// screen reader reads.

#include "MainWindowTestSupport.h"

TEST_F(MainWindowTest, NewCodePutsTheCursorInTheFirstContentField)
{
    // At launch the cursor is already in the link's address field.
    EXPECT_EQ(QApplication::focusWidget(), field("link.url")) << "at launch";
    chooseKind(PayloadKind::wifi);
    type("wifi.ssid", QStringLiteral("Home"));
    press(Qt::Key_N);
    EXPECT_EQ(QApplication::focusWidget(), field("link.url"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed.example"));
    EXPECT_EQ(content().draft().payload.link.url, QStringLiteral("typed.example"));

    // Answers the prompt for the unsaved draft with discard, so New goes ahead and the typed
    // address is dropped.
    promptAnswer = DraftChoice::discard;
    // Focus starts in the list, so the test shows that New moves it from the sidebar into the
    // form.
    child<QListView>(sidebar(), QStringLiteral("sidebar.list"))->setFocus();
    QTest::mouseClick(child<QToolButton>(sidebar(), QStringLiteral("sidebar.new")), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), field("link.url"));
    EXPECT_EQ(content().draft().payload.link.url, QString());
}

TEST_F(MainWindowTest, TheWheelScrollsPastControlsWithoutFocus)
{
    auto *scroll = child<QScrollArea>(editor(), QStringLiteral("codeEditor.formScroll"));
    // Fixing the height is what makes the form column scrollable.
    scroll->setFixedHeight(240); // short enough that the form column scrolls
    QApplication::processEvents();
    // Without a scroll range, the "column scrolls instead" check could never pass.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // Builds a one-notch downward wheel event at the target's centre (angle delta -120) and sends
    // it straight to the widget.
    const auto wheel = [](QWidget *target) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    for (const char *name : {"kindPicker", "correctionPicker"}) {
        SCOPED_TRACE(name);
        auto *picker = child<QComboBox>(editor(), QString::fromLatin1(name));
        field("nameField")->setFocus();
        scroll->verticalScrollBar()->setValue(0);
        const int index = picker->currentIndex();
        // A focus policy other than WheelFocus means the wheel alone cannot give the picker focus.
        EXPECT_NE(picker->focusPolicy(), Qt::WheelFocus);
        wheel(picker);
        // The unfocused picker ignores the wheel, so the event reaches the scroll area and moves
        // the column instead.
        EXPECT_EQ(picker->currentIndex(), index);
        EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the column scrolls instead";

        picker->setFocus();
        wheel(picker);
        // Once focused, the same wheel event changes the entry.
        EXPECT_NE(picker->currentIndex(), index) << "a focused picker still follows the wheel";
    }
}

TEST_F(MainWindowTest, ADeleteCanBeUndone)
{
    type("nameField", QStringLiteral("Menu"));
    type("link.url", QStringLiteral("menu.example"));
    press(Qt::Key_S);
    const SavedCode stored = store.codes().first();
    // The code's file name comes from its id and extension, so the test can check that exact file
    // on disk.
    const QString file = QDir(codesDir.path()).filePath(itemFileName(stored.id, SavedCode::fileExtension));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The bytes are kept so that after undo the file can be compared byte for byte.
    const QByteArray bytes = original.readAll();
    original.close();

    // Deleting removes the file right away, not when the notice goes away.
    sidebar().requestDelete(stored.id);
    EXPECT_FALSE(QFileInfo::exists(file)) << "deleted at once";
    UndoNotice *notice = content().undoNotice();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Deleted “Menu”"));

    QTest::mouseClick(child<QPushButton>(*notice, QStringLiteral("undoNotice.undo")), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes) << "written back unchanged";
    EXPECT_EQ(store.codes(), QList<SavedCode>{stored});
    EXPECT_EQ(content().draft(), stored) << "open again";
    // Undo also reopens the code as the draft and selects it in the sidebar.
    EXPECT_EQ(sidebar().selection(), stored.id);

    // Edit ▸ Undo and Ctrl+Z do the same while the notice is up, and only then;
    // in a text field with typing to undo, Ctrl+Z undoes the typing.
    QAction *undo = window.action(QStringLiteral("action.undo"));
    // The Undo action is enabled only while the notice is up.
    EXPECT_FALSE(undo->isEnabled());
    sidebar().requestDelete(stored.id);
    EXPECT_TRUE(undo->isEnabled());
    // With typing to undo in a text field, Ctrl+Z undoes that typing and leaves the notice up.
    type("nameField", QStringLiteral("x"));
    press(Qt::Key_Z);
    EXPECT_EQ(content().draft().name, QString()) << "the typing is undone";
    EXPECT_TRUE(notice->isVisible());
    // The list has no typing to undo, so here Ctrl+Z undoes the delete, hides the notice and
    // disables the action.
    child<QListView>(sidebar(), QStringLiteral("sidebar.list"))->setFocus();
    press(Qt::Key_Z);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(test::readBytes(file), bytes);
    EXPECT_EQ(content().draft(), stored);
    EXPECT_EQ(sidebar().selection(), stored.id);
}

TEST_F(MainWindowTest, CtrlFFindsAndEscapeClearsTheSearch)
{
    // With nothing to save, focus stays in the content, so the next shortcut starts from there.
    press(Qt::Key_S); // nothing to save; the focus stays in the content
    auto *search = child<QLineEdit>(sidebar(), QStringLiteral("sidebar.search"));
    press(Qt::Key_F);
    EXPECT_EQ(QApplication::focusWidget(), search);
    QTest::keyClicks(search, QStringLiteral("wifi"));
    // The window's query follows the search field as it is typed.
    EXPECT_EQ(content().query(), QStringLiteral("wifi"));
    // Escape clears both the field and the window's query.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(content().query(), QString());

    // Every menu and menu item has an access letter.
    for (QAction *entry : window.menuBar()->actions()) {
        QMenu *menu = entry->menu();
        // Every menu-bar entry has a menu; separators inside the menus are skipped below because
        // they have no text.
        ASSERT_TRUE(menu);
        SCOPED_TRACE(menu->title().toStdString());
        EXPECT_TRUE(menu->title().contains(QLatin1Char('&')));
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator()) {
                EXPECT_TRUE(action->text().contains(QLatin1Char('&'))) << action->text().toStdString();
            }
        }
    }
}

TEST_F(MainWindowTest, ANarrowWindowCutsNothingOffInTheOutputColumn)
{
    type("link.url", QStringLiteral("menu.example"));
    auto *scroll = child<QScrollArea>(editor(), QStringLiteral("codeEditor.outputScroll"));
    struct Row {
        const char *name;
        int width;
        bool stacked;
    };
    // A width of 0 is raised to the minimum size hint below, so the last case is the narrowest the
    // window allows.
    const Row rows[] = {{"wide", 1400, false}, {"half a laptop screen", 800, true}, {"narrowest allowed", 0, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        window.resize(std::max(row.width, window.minimumSizeHint().width()), 600);
        // Stacking changes the column's minimum, and the scroll area follows
        // over a few rounds of layout.
        EXPECT_TRUE(waitFor([&] { return scroll->widget()->width() <= scroll->viewport()->width(); }));
        // The window must not grow beyond the requested width in order to fit its contents.
        EXPECT_LE(window.width(), std::max(row.width, window.minimumSizeHint().width()));
        // Actions stack at 800 pixels and below, but not at 1400.
        EXPECT_EQ(editor().exportBar()->stacksActions(), row.stacked);
        QWidget *content = scroll->widget();
        for (const char *name : {"exportButton", "copyButton", "sizePicker"}) {
            SCOPED_TRACE(name);
            auto *control = child<QWidget>(*editor().exportBar(), name);
            // Maps each control into the scroll content's coordinates; its right edge must stay
            // within the visible viewport width.
            const QRect shown(control->mapTo(content, QPoint(0, 0)), control->size());
            EXPECT_LE(shown.right(), scroll->viewport()->width()) << "cut off at the right";
        }
        EXPECT_LE(editor().preview()->mapTo(content, QPoint(editor().preview()->width(), 0)).x(),
                  scroll->viewport()->width());
    }
    // The minimum width must allow the window to fill half of a 1600-pixel screen, or a whole 800
    // × 600 screen.
    EXPECT_LE(window.minimumSizeHint().width(), 800) << "half of a 1600-px screen, 800x600 screens";
}

TEST_F(MainWindowTest, TheWindowIsRememberedAndAlwaysFitsItsScreen)
{
    const QRect available = window.screen()->availableGeometry();
    // Fits means within the screen's available area and no narrower than the window's own minimum
    // size hint.
    const auto fits = [&](const MainWindow &shown) {
        return shown.width() <= available.width() && shown.height() <= available.height()
               && shown.width() >= shown.minimumSizeHint().width();
    };
    // The first size is the default only where the screen has room for it.
    EXPECT_TRUE(fits(window)) << window.width() << "x" << window.height();
    // Equality with defaultSize bounded to the current size holds only when the window is no
    // larger than the default in either dimension; a screen with room shows the default itself.
    EXPECT_EQ(window.size(), MainWindow::defaultSize.boundedTo(window.size()));

    auto *splitter = child<QSplitter>(content(), "contentView.splitter");
    struct Row {
        const char *name;
        QSize size;     // as the window closed
        QSize expected; // as it opens again; empty: fitted to the screen
    };
    // Capped at both the available width and 1000, so the first case fits any screen.
    const int width = std::min(available.width(), 1000);
    const Row rows[] = {
        {"a size that fits comes back", QSize(width, 480), QSize(width, 480)},
        {"remembered on a larger screen", available.size() + QSize(400, 300), QSize()},
    };
    // The narrowest sidebar: the default is wider on every screen.
    const int sidebarWidth = sidebar().minimumWidth();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        window.resize(row.size);
        // Gives the sidebar its minimum width, with the rest of the row's width going to the other
        // splitter pane.
        splitter->setSizes({sidebarWidth, row.size.width() - sidebarWidth});
        QApplication::processEvents();
        ASSERT_EQ(sidebar().width(), sidebarWidth);
        // Saved here, then read back by a second window over the same store, style store and bus.
        window.saveWindowState();

        MainWindow again(&store, &styleStore, &bus, nullptr);
        again.restoreWindowState();
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        if (row.expected.isEmpty())
            EXPECT_TRUE(fits(again)) << again.width() << "x" << again.height();
        else
            EXPECT_EQ(again.size(), row.expected);
        // The remembered sidebar width comes back as well as the window size.
        EXPECT_EQ(again.content()->sidebar()->width(), sidebarWidth);
    }
}

TEST_F(MainWindowTest, EveryPickerShowsItsLongestEntryWhole)
{
    chooseKind(PayloadKind::wifi);
    QApplication::processEvents();
    auto *form = child<QWidget>(editor(), "codeEditor.form");
    auto *output = child<QWidget>(editor(), "codeEditor.output");
    const auto expectWhole = [&] {
        int checked = 0;
        for (QWidget *column : {form, output}) {
            for (QComboBox *picker : column->findChildren<QComboBox *>()) {
                // Hidden pickers are skipped; the mm unit brings in one more, which is why the
                // count rises to 8 below.
                if (!picker->isVisible())
                    continue;
                SCOPED_TRACE(picker->objectName().toStdString());
                // A picker as wide as its longest entry, in the same style and font.
                QComboBox whole;
                whole.setFont(picker->font());
                whole.setSizeAdjustPolicy(QComboBox::AdjustToContents);
                for (int i = 0; i < picker->count(); ++i)
                    whole.addItem(picker->itemIcon(i), picker->itemText(i));
                // The reference picker's size hint is the width that its longest entry needs.
                EXPECT_GE(picker->width(), whole.sizeHint().width());
                ++checked;
            }
        }
        return checked;
    };
    EXPECT_GE(expectWhole(), 7) << "kind, security, modules, corners, correction, size, unit";

    // Printed sizes bring the resolution picker, and the sizes change.
    auto *unit = child<QComboBox>(*output, "unitPicker");
    unit->setCurrentIndex(unit->findText(QStringLiteral("mm")));
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted here by hand to follow the same path as a pick.
    emit unit->activated(unit->currentIndex());
    QApplication::processEvents();
    EXPECT_GE(expectWhole(), 8) << "and the resolution";
}

TEST_F(MainWindowTest, ContentFormIsOnlyAsTallAsTheShownKind)
{
    // The link's wrapped "Encodes as" hint must not give its form the height
    // of the longest form (the contact's), leaving empty space under it.
    type("link.url", QStringLiteral("menu.example/today"));
    QWidget *pages = child<QWidget>(editor(), QStringLiteral("contentPages"));
    // QTRY_VERIFY waits until the layout has given the pages a height.
    QTRY_VERIFY(pages->height() > 0);
    const int linkHeight = pages->height();
    chooseKind(PayloadKind::contact);
    QTRY_VERIFY(pages->height() != linkHeight);
    // The contact form is more than twice as tall as the link form, so the link form was not
    // stretched to the contact's height.
    EXPECT_LT(linkHeight * 2, pages->height());
}

TEST_F(MainWindowTest, TabFollowsTheReadingOrder)
{
    type("link.url", QStringLiteral("menu.example"));
    // From the top of the sidebar down, then the form column, its save bar
    // and the output column; then round again.
    // clang-format off
    const QStringList expected = {
        "sidebar.search", "sidebar.list", "nameField", "kindPicker", "link.url",
        "stylePresetButton", "moduleShapePicker", "eyeShapePicker", "foregroundField",
        "gradientToggle", "transparentToggle", "backgroundField", "addLogoButton",
        "correctionPicker", "quietZoneStepper", "actionBar.save", "format.png", "sizePicker",
        "unitPicker", "exportButton", "copyButton", "shareButton", "encoded.copy", "encoded.text",
        "sidebar.new", "sidebar.search",
    };
    // clang-format on
    child<QWidget>(sidebar(), "sidebar.new")->setFocus(Qt::TabFocusReason);
    // Focus starts on sidebar.new, so the first Tab reaches the search field, and the list ends on
    // new and then search again, showing that the order wraps around.
    QStringList reached;
    for (int i = 0; i < expected.size(); ++i) {
        // Each key goes to whatever widget has focus at that moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(reached, expected);
}

TEST_F(MainWindowTest, TabReachesEachKindsFieldsRightAfterItsType)
{
    // Forms are built on first use; whatever the order they are built in,
    // Tab goes from Type through the shown form to the style, and Shift+Tab
    // comes back the same way.
    struct Case {
        PayloadKind kind;
        QStringList fields;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {PayloadKind::location, {"location.latitude", "location.longitude", "location.label"}},
        {PayloadKind::text, {"text.body"}},
        {PayloadKind::wifi, {"wifi.ssid", "wifi.security", "wifi.password", "wifi.isHidden"}},
        {PayloadKind::link, {"link.url"}},
        {PayloadKind::contact, {"contact.firstName", "contact.lastName", "contact.organization",
                                "contact.jobTitle", "contact.phone", "contact.email",
                                "contact.website", "contact.address", "contact.note"}},
        {PayloadKind::email, {"email.address", "email.subject", "email.body"}},
        {PayloadKind::sms, {"sms.number", "sms.message"}},
        {PayloadKind::phone, {"phone.number"}},
    };
    // clang-format on
    auto *kindPicker = child<QComboBox>(editor(), QStringLiteral("kindPicker"));
    // The kinds run in a mixed order, so forms are built in an order other than the picker's.
    for (const Case &each : cases) {
        chooseKind(each.kind);
        // The shown kind's fields, followed by the style button that comes right after them.
        const QStringList expected = QStringList(each.fields) << QStringLiteral("stylePresetButton");
        kindPicker->setFocus(Qt::TabFocusReason);
        QStringList forward;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        EXPECT_EQ(forward, expected) << storedValue(each.kind).toStdString();
        QStringList backward;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            backward << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        // Shift+Tab runs back through the fields to the kind picker; for the link kind, Tab gives
        // link.url then stylePresetButton, and Shift+Tab gives link.url then kindPicker.
        QStringList reversed = QStringList{QStringLiteral("kindPicker")} + each.fields;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(backward, reversed) << storedValue(each.kind).toStdString();
    }
}

TEST_F(MainWindowTest, ControlsAreNamedByWhatTheyAreAndReadInTheirUnits)
{
    type("link.url", QStringLiteral("menu.example"));
    const auto accessible = [this](const QString &name) {
        QWidget *widget = child<QWidget>(window, name);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        EXPECT_NE(iface, nullptr) << name.toStdString();
        return iface;
    };
    const auto nameOf = [&](const char *objectName) {
        return accessible(QString::fromLatin1(objectName))->text(QAccessible::Name);
    };
    const auto valueOf = [&](const char *objectName) {
        return accessible(QString::fromLatin1(objectName))->text(QAccessible::Value);
    };

    // Every control the keyboard reaches has a name.
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        // Skips scroll bars and widgets whose parent is a spin box, which the spin box itself
        // names; every other visible widget reachable by Tab must have a non-blank name.
        if (!widget->isVisibleTo(&window) || !(widget->focusPolicy() & Qt::TabFocus) || qobject_cast<QScrollBar *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty()) << widget->objectName().toStdString();
    }

    // Pickers by their label, with the entry as their value.
    EXPECT_EQ(nameOf("sizePicker"), QStringLiteral("Size"));
    EXPECT_EQ(valueOf("sizePicker"), child<QComboBox>(window, QStringLiteral("sizePicker"))->currentText());
    EXPECT_EQ(nameOf("unitPicker"), QStringLiteral("Unit"));
    EXPECT_EQ(nameOf("kindPicker"), QStringLiteral("Type"));
    EXPECT_EQ(valueOf("kindPicker"), QStringLiteral("Link"));
    EXPECT_EQ(nameOf("stylePresetButton"), QStringLiteral("Style"));
    // A style that matches no preset reads as Custom.
    EXPECT_EQ(valueOf("stylePresetButton"), QStringLiteral("Custom"));
    EXPECT_EQ(nameOf("encoded.text"), QStringLiteral("Encoded text"));
    EXPECT_EQ(nameOf("sidebar.list"), QStringLiteral("Saved codes"));
    // The two copy buttons must not share one accessible name.
    EXPECT_NE(nameOf("copyButton"), nameOf("encoded.copy"));

    // The formats are one radio group.
    QAccessibleInterface *png = accessible(QStringLiteral("format.png"));
    EXPECT_EQ(png->role(), QAccessible::RadioButton);
    EXPECT_TRUE(png->state().checked);
    EXPECT_FALSE(accessible(QStringLiteral("format.svg"))->state().checked);

    // Sliders read in degrees and per cent, not in steps.
    auto *angle = child<QSlider>(window, QStringLiteral("angleSlider"));
    // 600 slider steps read as 60 degrees, so one degree is ten steps, with 360 as the maximum.
    angle->setValue(600);
    QAccessibleValueInterface *angleValue = accessible(QStringLiteral("angleSlider"))->valueInterface();
    ASSERT_NE(angleValue, nullptr);
    EXPECT_DOUBLE_EQ(angleValue->currentValue().toDouble(), 60);
    EXPECT_DOUBLE_EQ(angleValue->maximumValue().toDouble(), 360);
    EXPECT_EQ(valueOf("angleSlider"), QStringLiteral("60°"));
    auto *logoSize = child<QSlider>(window, QStringLiteral("logoSizeSlider"));
    // At its maximum the logo size reads 34 per cent.
    logoSize->setValue(logoSize->maximum());
    EXPECT_DOUBLE_EQ(accessible(QStringLiteral("logoSizeSlider"))->valueInterface()->currentValue().toDouble(), 34);
    EXPECT_EQ(valueOf("logoSizeSlider"), QStringLiteral("34%"));

    // A colour field's tooltip and description follow a pick in its picker.
    auto *foreground = child<QAbstractButton>(window, QStringLiteral("foregroundField"));
    foreground->click();
    QWidget *picker = foreground->findChild<QWidget *>(QStringLiteral("colorPicker"));
    ASSERT_NE(picker, nullptr);
    // Picking a swatch updates the field's tooltip, description and value to the swatch's hex
    // code.
    child<QAbstractButton>(*picker, QStringLiteral("colorPicker.swatch.EF4444"))->click();
    EXPECT_EQ(foreground->toolTip(), QStringLiteral("#EF4444"));
    EXPECT_EQ(accessible(QStringLiteral("foregroundField"))->text(QAccessible::Description), QStringLiteral("#EF4444"));
    EXPECT_EQ(valueOf("foregroundField"), QStringLiteral("#EF4444"));
    // Its square and bars are sliders with values.
    for (const char *area : {"colorPicker.square", "colorPicker.hue"}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child<QWidget>(*picker, QString::fromLatin1(area)));
        EXPECT_EQ(iface->role(), QAccessible::Slider) << area;
        ASSERT_NE(iface->valueInterface(), nullptr) << area;
        EXPECT_FALSE(iface->text(QAccessible::Value).isEmpty()) << area;
    }
    // After this swatch is picked the hue bar reads 0.
    EXPECT_DOUBLE_EQ(QAccessible::queryAccessibleInterface(child<QWidget>(*picker, QStringLiteral("colorPicker.hue")))
                         ->valueInterface()
                         ->currentValue()
                         .toDouble(),
                     0);
    // Closing the picker keeps it from staying open after the test ends.
    picker->close();
}

TEST_F(MainWindowTest, TheRowMenuOpensFromTheKeyboardAndOffersEveryAction)
{
    type("link.url", QStringLiteral("menu.example"));
    // Saves a code and starts a new one, so the list holds a row while the form is empty.
    ASSERT_TRUE(content().save());
    content().newCode();
    auto *search = child<QLineEdit>(sidebar(), QStringLiteral("sidebar.search"));
    auto *list = child<QListView>(sidebar(), QStringLiteral("sidebar.list"));
    search->setFocus();
    // Down in the search field moves focus into the list, and the selected row matches the draft's
    // id.
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(sidebar().selection(), content().draft().id);

    // Both Shift+F10 and the Menu key must open the same row menu.
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                         std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
        QTest::keyClick(list, key, modifiers);
        QMenu *menu = nullptr;
        // The popup appears asynchronously, so the test waits for it to become the active popup.
        ASSERT_TRUE(waitFor([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu != nullptr;
        }));
        QStringList names;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                names << action->objectName();
        // Five actions, in this order, not counting separators.
        EXPECT_EQ(names, (QStringList{"sidebar.rename", "sidebar.duplicate", "sidebar.export", "sidebar.copy",
                                      "sidebar.delete"}));
        // Closes the menu so the next key opens a new popup.
        menu->close();
    }
}

TEST_F(MainWindowTest, TheUndoNoticeIsAnAlertThatSaysWhatWasDeleted)
{
    type("link.url", QStringLiteral("menu.example"));
    ASSERT_TRUE(content().save());
    // A code with no name, so the notice names it by its address.
    content().deleteCode(content().draft().id);
    QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(content().undoNotice());
    EXPECT_EQ(notice->role(), QAccessible::AlertMessage);
    EXPECT_EQ(notice->text(QAccessible::Name), content().undoNotice()->text());
    EXPECT_TRUE(notice->text(QAccessible::Name).contains(QStringLiteral("menu.example")));
}

TEST_F(MainWindowTest, ALongTextTitlesTheWindowWithOneShortLine)
{
    chooseKind(PayloadKind::text);
    auto *body = child<QPlainTextEdit>(editor(), QStringLiteral("text.body"));
    // Two spaces in a row and 4200 more characters.
    body->setPlainText(QStringLiteral("one  long line ") + QString(4200, QLatin1Char('x')));
    // The title collapses the double space, stays within 80 characters and ends with an ellipsis.
    EXPECT_LE(window.windowTitle().size(), 80);
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("one long line x")));
    EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral("…")));
}
