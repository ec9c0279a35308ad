// Unsaved work in the main window: the save prompt on every way out, a save
// that cannot work, and an edit over a version saved on another machine.

#include "MainWindowTestSupport.h"

namespace {

QString savePromptTitle(const QString &title)
{
    return QStringLiteral("Save changes to “%1”?").arg(title);
}

} // namespace

// Right-clicking another row must neither open it nor move the selection, and deleting that row
// from its context menu must leave the edited draft of the open row untouched without asking
// anything.
TEST_F(MainWindowTest, RightClickActsOnTheClickedRowAndKeepsTheDraft)
{
    type("link.url", QStringLiteral("kept.example"));
    press(Qt::Key_S);
    // The draft's id is read after the save so it names the stored code that the sidebar lists.
    const QUuid kept = content().draft().id;
    press(Qt::Key_N);
    type("link.url", QStringLiteral("other.example"));
    press(Qt::Key_S);
    const QUuid other = content().draft().id;
    // Selecting in both the sidebar and the content view reopens the first code, so the typed name
    // below makes it unsaved work over a stored code.
    sidebar().setSelection(kept);
    content().select(kept);
    ASSERT_EQ(content().draft().id, kept);
    type("nameField", QStringLiteral("Draft edits"));

    auto *list = child<QListView>(sidebar(), QStringLiteral("sidebar.list"));
    // rowOf gives the row of the second code; its visual centre is the point used for both the
    // click and the menu.
    const QPoint onOther = list->visualRect(sidebar().model()->index(*sidebar().model()->rowOf(other))).center();
    // A full press and release with the right button is simulated so the test covers a real click;
    // the draft id, the typed name and the selection must all stay on the first code.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, onOther);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, onOther);
    EXPECT_EQ(content().draft().id, kept) << "the clicked row is not opened";
    EXPECT_EQ(content().draft().name, QStringLiteral("Draft edits"));
    EXPECT_EQ(sidebar().selection(), kept);

    // The context menu event is sent on its own at the same point, so the menu is built for the
    // row under the cursor rather than for the selected row.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onOther, list->viewport()->mapToGlobal(onOther));
    QApplication::sendEvent(list->viewport(), &menuEvent);
    auto *menu = sidebar().findChild<QMenu *>(QStringLiteral("sidebar.menu"));
    ASSERT_TRUE(menu);
    // Triggering the menu's delete action and closing the menu finishes the deletion; only the
    // clicked code leaves the store, and the prompt list stays empty because the open draft is not
    // replaced.
    menu->findChild<QAction *>(QStringLiteral("sidebar.delete"))->trigger();
    menu->close();
    EXPECT_FALSE(storedVersion(store.codes(), other));
    EXPECT_TRUE(storedVersion(store.codes(), kept));
    EXPECT_EQ(content().draft().id, kept);
    EXPECT_EQ(content().draft().name, QStringLiteral("Draft edits"));
    EXPECT_TRUE(prompts.isEmpty());
}

// Each row opens a stored code, appends to its name, leaves it one way and answers the prompt. The
// expected outcome covers whether the draft left, the library's copy and the window's visibility.
TEST(DraftSafety, UnsavedWorkIsAskedAboutBeforeItIsReplaced)
{
    // Each way of leaving an edited stored code, with each answer.
    enum class Leave {
        newCode,
        openRow,
        duplicate,
        close,
    };
    // One case: left says whether the draft was replaced or the window closed, and editStored
    // whether the store and its file hold the edited name afterwards.
    struct Row {
        const char *name;
        Leave leave;
        DraftChoice answer;
        bool left;       // the draft was replaced or the window closed
        bool editStored; // the library holds the edit afterwards
    };
    const Row rows[] = {
        {"new code, cancel", Leave::newCode, DraftChoice::cancel, false, false},
        {"new code, discard", Leave::newCode, DraftChoice::discard, true, false},
        {"new code, save", Leave::newCode, DraftChoice::save, true, true},
        {"open row, cancel", Leave::openRow, DraftChoice::cancel, false, false},
        {"open row, save", Leave::openRow, DraftChoice::save, true, true},
        {"duplicate, cancel", Leave::duplicate, DraftChoice::cancel, false, false},
        {"duplicate, discard", Leave::duplicate, DraftChoice::discard, true, false},
        {"close, cancel", Leave::close, DraftChoice::cancel, false, false},
        {"close, discard", Leave::close, DraftChoice::discard, true, false},
        {"close, save", Leave::close, DraftChoice::save, true, true},
    };
    // Each row builds its own temporary folders, stores, bus and window, so no row sees another
    // row's codes or prompts.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir codes, styles;
        CodeStore store(codes.path());
        StyleStore styleStore(styles.path());
        CommandBus bus;
        MainWindow window(&store, &styleStore, &bus, nullptr);
        QStringList prompts;
        // The presenter records the expected-style title and returns the row's answer, standing in
        // for a user pressing that button.
        window.content()->setSavePromptPresenter([&](const SavePrompt &prompt) {
            prompts << savePromptTitle(prompt.title);
            return row.answer;
        });
        window.show();

        SavedCode menu;
        menu.name = QStringLiteral("Menu");
        menu.payload.link.url = QStringLiteral("menu.example");
        // The second code copies the first and then gets a fresh id and name, so the library holds
        // two separate entries with the same link.
        SavedCode other = menu;
        other.id = QUuid::createUuid();
        other.name = QStringLiteral("Other");
        store.save(other);
        store.save(menu);
        window.content()->openCode(menu);
        // The typed text is appended to the existing name, so "Menu" becomes "Menu card", which
        // the assertion below relies on.
        QTest::keyClicks(child<QLineEdit>(window, QStringLiteral("nameField")), QStringLiteral(" card"));
        const SavedCode edited = window.content()->draft();
        ASSERT_EQ(edited.name, QStringLiteral("Menu card"));

        switch (row.leave) {
        case Leave::newCode: bus.raiseNewCode(); break;
        case Leave::openRow: {
            auto *list = child<QListView>(*window.content()->sidebar(), QStringLiteral("sidebar.list"));
            list->setCurrentIndex(window.content()->sidebar()->model()->index(
                *window.content()->sidebar()->model()->rowOf(other.id)));
            break;
        }
        case Leave::duplicate: window.content()->sidebar()->duplicateCode(other.id); break;
        case Leave::close: window.close(); break;
        }

        // Whatever the answer, exactly one prompt appears, titled with the edited name rather than
        // the stored one.
        EXPECT_EQ(prompts, QStringList{savePromptTitle(QStringLiteral("Menu card"))});
        // The name is checked both in the store's memory and in the file read from the folder, so
        // a save must reach the disk.
        const SavedCode stored = storedVersion(store.codes(), menu.id).value();
        EXPECT_EQ(stored.name, row.editStored ? QStringLiteral("Menu card") : QStringLiteral("Menu"));
        EXPECT_EQ(readItem<SavedCode>(menu.id, codes.path())->name, stored.name);
        // Closing is judged by visibility; for the other ways out, leaving means the draft is now
        // another code, and staying means the edits and both selections are still on the first
        // code.
        if (row.leave == Leave::close) {
            EXPECT_EQ(window.isVisible(), !row.left);
        } else if (row.left) {
            EXPECT_NE(window.content()->draft().id, menu.id);
        } else {
            EXPECT_EQ(window.content()->draft(), edited) << "Cancel keeps the edits";
            EXPECT_EQ(window.content()->selection(), menu.id);
            EXPECT_EQ(window.content()->sidebar()->selection(), menu.id);
        }
        if (row.leave == Leave::duplicate) {
            // Before leaving, the library holds two codes; only an answer that lets the duplicate
            // go ahead adds the third.
            EXPECT_EQ(store.codes().size(), row.left ? 3 : 2) << "no copy is made on Cancel";
        }
    }
}

// A draft the user has not changed, or one whose changes are already saved, must be replaced
// without any prompt.
TEST(DraftSafety, NothingIsAskedWithoutUnsavedWork)
{
    QTemporaryDir codes, styles;
    CodeStore store(codes.path());
    StyleStore styleStore(styles.path());
    CommandBus bus;
    MainWindow window(&store, &styleStore, &bus, nullptr);
    int prompts = 0;
    window.content()->setSavePromptPresenter([&](const SavePrompt &) {
        ++prompts;
        return DraftChoice::cancel;
    });
    window.show();

    bus.raiseNewCode(); // a new code never touched
    EXPECT_EQ(prompts, 0);
    QTest::keyClicks(child<QLineEdit>(window, QStringLiteral("link.url")), QStringLiteral("a.example"));
    // Saving and then asking for a new code checks that a saved draft with no later edits counts
    // as having no unsaved work.
    bus.raiseSaveToLibrary();
    bus.raiseNewCode(); // saved and unchanged
    EXPECT_EQ(prompts, 0);

    // A code opened from a file that the library does not hold is unsaved
    // work, edited or not.
    SavedCode sent;
    sent.payload.link.url = QStringLiteral("sent.example");
    // The opened code is not in the library, so the next new-code request prompts once; the
    // presenter answers cancel, so the draft must still equal the opened code.
    window.content()->openCode(sent);
    bus.raiseNewCode();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(window.content()->draft(), sent) << "Cancel keeps it";
}

namespace {

// Builds a 40 by 20 solid red image and encodes it as PNG bytes in memory, giving a real image
// file to drop or hand over as a logo.
QByteArray redPng()
{
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return png;
}

/// Drops the file at `path` on `window` as a file manager would.
void dropFile(QWidget &window, const QString &path)
{
    // The enter event goes first, as in a real drag, and then the drop at the same point with the
    // same data.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
}

} // namespace

// Every way of making unsaved work is crossed with every way of leaving it, giving 30 cases. Each
// is answered with cancel and must end with one prompt, the same draft and selection, the window
// still shown, and nothing written.
TEST(DraftSafety, EveryWayInMeetsThePromptOnEveryWayOutAndCancelKeepsAll)
{
    // Content that the library never held, however it reached the window.
    enum class In {
        typed,
        typedThenImageDropped,
        typedThenStyleDropped,
        typedThenImageHandedOver, // `velmora logo.png` while the window is open
        sampleFileOpened,
    };
    enum class Out {
        quit,
        close,
        newCode,
        rowSwitch,
        duplicate,
        openFile,
    };
    // Each way in has its display name, and the names are combined with the way out in the trace.
    const std::pair<In, const char *> ins[] = {
        {In::typed, "typed"},
        {In::typedThenImageDropped, "typed, then an image dropped"},
        {In::typedThenStyleDropped, "typed, then a style dropped"},
        {In::typedThenImageHandedOver, "typed, then an image handed over"},
        {In::sampleFileOpened, "a sample file opened"},
    };
    const std::pair<Out, const char *> outs[] = {
        {Out::quit, "quit"},
        {Out::close, "close"},
        {Out::newCode, "new code"},
        {Out::rowSwitch, "row switch"},
        {Out::duplicate, "duplicate"},
        {Out::openFile, "open a file"},
    };

    // The input files are written once into one folder and shared by all cases, because no case
    // changes them.
    QTemporaryDir files;
    const QString logoPath = files.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(test::writeBytes(logoPath, redPng()));
    QRStyle dots;
    dots.moduleShape = ModuleShape::dot;
    const QString stylePath = files.filePath(QStringLiteral("dots.velmorastyle"));
    // The style file holds a style with dot modules, so a successful drop shows in the draft's
    // module shape.
    ASSERT_TRUE(test::writeBytes(stylePath, *encodeItem(SavedStyle(QUuid::createUuid(), QStringLiteral("Dots"), dots,
                                                                   QDateTime::currentDateTimeUtc(),
                                                                   QDateTime::currentDateTimeUtc()))));
    // The first built-in sample is written to a code file; after it is opened, the draft must
    // equal its stored form.
    const SavedCode sample = makeSamples(QDateTime::currentDateTimeUtc()).first();
    const QString samplePath = files.filePath(QStringLiteral("sample.velmoracode"));
    ASSERT_TRUE(test::writeBytes(samplePath, *encodeItem(sample)));
    // A code that the library never held, used as the file opened by the open-a-file way out.
    SavedCode sent;
    sent.payload.link.url = QStringLiteral("sent.example");
    const QString sentPath = files.filePath(QStringLiteral("sent.velmoracode"));
    ASSERT_TRUE(test::writeBytes(sentPath, *encodeItem(sent)));

    for (const auto &[in, inName] : ins) {
        for (const auto &[out, outName] : outs) {
            SCOPED_TRACE(QStringLiteral("%1 × %2").arg(QLatin1String(inName), QLatin1String(outName)).toStdString());
            QTemporaryDir codes, styles;
            CodeStore store(codes.path());
            StyleStore styleStore(styles.path());
            CommandBus bus;
            MainWindow window(&store, &styleStore, &bus, nullptr);
            // DesktopFiles handles files handed to the running app; it gets its own alert
            // presenter, so a rejected file would show up in the alerts list.
            DesktopFiles desktop(window.content(), &store, &styleStore, &window);
            ContentView &content = *window.content();
            QStringList alerts, prompts;
            content.setAlertPresenter([&](const QString &message) { alerts << message; });
            desktop.setAlertPresenter([&](const QString &message) { alerts << message; });
            content.setSavePromptPresenter([&](const SavePrompt &prompt) {
                prompts << prompt.title;
                return DraftChoice::cancel;
            });
            // One stored code gives the row switch and duplicate a target; after cancel it must
            // remain the only code and the only file.
            SavedCode other;
            other.name = QStringLiteral("Other");
            other.payload.link.url = QStringLiteral("other.example");
            ASSERT_TRUE(store.save(other));
            window.show();

            // Every way in except the sample file starts a new code and types a link, so there is
            // unsaved work before the extra step.
            if (in != In::sampleFileOpened) {
                window.action(QStringLiteral("action.newCode"))->trigger();
                QTest::keyClicks(child<QLineEdit>(window, QStringLiteral("link.url")), QStringLiteral("menu.example"));
            }
            switch (in) {
            case In::typed: break;
            case In::typedThenImageDropped: dropFile(window, logoPath); break;
            case In::typedThenStyleDropped: dropFile(window, stylePath); break;
            case In::typedThenImageHandedOver: desktop.open({logoPath}); break;
            case In::sampleFileOpened: desktop.open({samplePath}); break;
            }
            // Making the draft must raise no alert and no prompt; otherwise the exit checks below
            // would count the wrong prompts.
            ASSERT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
            ASSERT_TRUE(prompts.isEmpty()) << "making it asked nothing";
            const SavedCode made = content.draft();
            if (in == In::sampleFileOpened) {
                ASSERT_EQ(made, velmora::testing::asStored(sample));
            }
            if (in != In::sampleFileOpened) {
                // The logo is set only by the two image ways in, and the dot shape only by the
                // style drop, which proves that each extra step reached the draft.
                ASSERT_EQ(made.style.logoData.has_value(),
                          in == In::typedThenImageDropped || in == In::typedThenImageHandedOver);
                ASSERT_EQ(made.style.moduleShape == ModuleShape::dot, in == In::typedThenStyleDropped);
            }
            // The selection is captured before leaving, so after cancel both the content view and
            // the sidebar can be compared with it.
            const std::optional<QUuid> selection = content.selection();

            switch (out) {
            case Out::quit:
                window.action(QStringLiteral("action.quit"))->trigger();
                QCoreApplication::processEvents(); // the quit item closes the window from the event loop
                break;
            case Out::close: window.close(); break;
            case Out::newCode: window.action(QStringLiteral("action.newCode"))->trigger(); break;
            case Out::rowSwitch: {
                LibrarySidebar &sidebar = *content.sidebar();
                child<QListView>(sidebar, QStringLiteral("sidebar.list"))
                    ->setCurrentIndex(sidebar.model()->index(*sidebar.model()->rowOf(other.id)));
                break;
            }
            case Out::duplicate: content.sidebar()->duplicateCode(other.id); break;
            case Out::openFile: desktop.open({sentPath}); break;
            }

            // The prompt is titled with draftTitle of the draft, and every check after it requires
            // cancel to have undone nothing and changed nothing.
            EXPECT_EQ(prompts, QStringList{draftTitle(made)});
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(content.draft(), made);
            EXPECT_EQ(content.selection(), selection);
            EXPECT_EQ(content.sidebar()->selection(), selection);
            // Cancel must not save: the store holds only the code made in setup, and its folder
            // has a single file.
            ASSERT_EQ(store.codes().size(), 1);
            EXPECT_EQ(store.codes().first().id, other.id);
            EXPECT_EQ(QDir(codes.path()).entryList(QDir::Files).size(), 1);
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
        }
    }
}

TEST_F(MainWindowTest, ThePromptOffersNoSaveThatCannotWorkAndAFailedSaveSaysWhy)
{
    // 3000 characters of text are too long to encode, so matrix() is empty and any save of this
    // draft must fail.
    chooseKind(PayloadKind::text);
    auto *body = child<QPlainTextEdit>(editor(), QStringLiteral("text.body"));
    body->insertPlainText(QString(3000, QLatin1Char('x')));
    ASSERT_FALSE(content().matrix());
    std::optional<SavePrompt> asked;
    content().setSavePromptPresenter([&](const SavePrompt &prompt) {
        asked = prompt;
        return DraftChoice::save; // as if Save were pressed anyway
    });
    // close returns false because the save answered from the prompt fails; the prompt carries the
    // capacity message as its reason, and the same message is shown once as an alert.
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->cannotSave, capacityProblemMessage());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(alerts, QStringList{capacityProblemMessage()});

    // A write that fails the same way twice in a row is explained both times.
    body->setPlainText(QStringLiteral("short"));
    // The short text encodes again, so the next failure comes only from the failing writes and not
    // from capacity.
    ASSERT_TRUE(content().matrix());
    alerts.clear();
    {
        // Within this scope, saves into the codes folder fail. The key press gives the first
        // alert; the close answered with save gives the second, identical alert.
        velmora::testing::FailingWrites failing(codesDir.path());
        press(Qt::Key_S);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_FALSE(window.close());
    }
    // The later prompt replaced the recorded one, and its cannotSave is empty because the short
    // text can be saved.
    EXPECT_TRUE(asked->cannotSave.isEmpty());
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1], alerts[0]);
    EXPECT_TRUE(window.isVisible());
    // After both failures the draft still holds the short text.
    EXPECT_EQ(content().draft().payload.text.body, QStringLiteral("short"));
}

// Checks the built-in message box: its title wording, its informative text, whether it has a save
// button and which button is the default, with text that fits and text that does not.
TEST(DraftSafety, TheDefaultPromptLeavesOutASaveThatCannotWorkAndSaysWhy)
{
    const struct {
        const char *name;
        QString content;
        bool offersSave;
        QString text;
        QString why;
    } rows[] = {
        {"fits", QStringLiteral("short"), true, QStringLiteral("Save changes to “Notes”?"),
         QStringLiteral("Your changes are lost if you don't save them.")},
        {"too long", QString(3000, QLatin1Char('x')), false, QStringLiteral("Discard changes to “Notes”?"),
         capacityProblemMessage()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir codes, styles;
        CodeStore store(codes.path());
        StyleStore styleStore(styles.path());
        CommandBus bus;
        MainWindow window(&store, &styleStore, &bus, nullptr);
        window.show();
        // The kind picker's index is set from the enum value, so its items follow the order of
        // PayloadKind.
        child<QComboBox>(window, QStringLiteral("kindPicker"))->setCurrentIndex(static_cast<int>(PayloadKind::text));
        child<QPlainTextEdit>(window, QStringLiteral("text.body"))->setPlainText(row.content);
        QTest::keyClicks(child<QLineEdit>(window, QStringLiteral("nameField")), QStringLiteral("Notes"));
        bool seen = false;
        // close opens the box modally, so this zero-delay timer runs inside the box's own event
        // loop; it inspects the box and clicks Cancel to end that loop.
        QTimer::singleShot(0, &window, [&] {
            auto *box = window.findChild<QMessageBox *>(QStringLiteral("savePrompt"));
            ASSERT_TRUE(box);
            seen = true;
            EXPECT_EQ(box->findChild<QPushButton *>(QStringLiteral("savePrompt.save")) != nullptr, row.offersSave);
            EXPECT_EQ(box->text(), row.text);
            EXPECT_EQ(box->informativeText(), row.why);
            EXPECT_EQ(box->defaultButton()->objectName(),
                      row.offersSave ? QStringLiteral("savePrompt.save") : QStringLiteral("savePrompt.cancel"));
            box->findChild<QPushButton *>(QStringLiteral("savePrompt.cancel"))->click();
        });
        EXPECT_FALSE(window.close());
        // seen proves the timer found the box; without it, the assertions inside the timer would
        // never have run.
        EXPECT_TRUE(seen);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST(SyncConflict, AnUpdateOverAVersionSavedElsewhereKeepsBothAndSaysSo)
{
    // Two stores on one folder stand for two machines sharing a synchronised one.
    QTemporaryDir codes, styles;
    // One manual clock drives both stores, so save times are fixed and the conflict copy's name
    // can be predicted.
    velmora::testing::ManualClock clock;
    // Both stores read and write the same folder, each keeping its own view until reload.
    CodeStore here(codes.path());
    CodeStore there(codes.path());
    here.setClock(clock.reader());
    there.setClock(clock.reader());
    StyleStore styleStore(styles.path());
    CommandBus bus;
    MainWindow window(&here, &styleStore, &bus, nullptr);
    ContentView &content = *window.content();
    QStringList alerts;
    content.setAlertPresenter([&](const QString &message) { alerts << message; });
    window.show();
    auto *name = child<QLineEdit>(window, QStringLiteral("nameField"));
    const auto fileOf = [&](const QUuid &id) { return readItem<SavedCode>(id, codes.path()); };

    SavedCode menu;
    menu.name = QStringLiteral("Menu");
    menu.payload.link.url = QStringLiteral("menu.example");
    ASSERT_TRUE(here.save(menu));
    content.openCode(here.codes().first());
    // This window's own updates never count as changes made elsewhere.
    for (const char *more : {" card", " 2"}) {
        clock.advance(1500);
        QTest::keyClicks(name, QString::fromLatin1(more));
        bus.raiseSaveToLibrary();
    }
    ASSERT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    EXPECT_EQ(fileOf(menu.id)->name, QStringLiteral("Menu card 2"));

    // An unedited draft follows what the other machine saved.
    there.reload();
    clock.advance(60'000);
    SavedCode theirs = there.codes().first();
    theirs.payload.link.url = QStringLiteral("there.example");
    ASSERT_TRUE(there.save(theirs));
    here.reload();
    EXPECT_EQ(content.draft().payload.link.url, QStringLiteral("there.example"));
    EXPECT_FALSE(content.draftNeedsSaving());

    // An edit saved over a newer version from elsewhere keeps both.
    clock.advance(60'000);
    theirs.name = QStringLiteral("Menu there");
    ASSERT_TRUE(there.save(theirs));
    QTest::keyClicks(name, QStringLiteral(" here"));
    clock.advance(60'000);
    bus.raiseSaveToLibrary();

    const SavedCode copy = content.draft();
    // The copy is named after the edited name, with the clock's time in local time, for example
    // "Menu card 2 here (conflict 2024-05-01 10:03)".
    const QString copyName = QStringLiteral("Menu card 2 here (conflict %1)")
                                 .arg(clock.now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    EXPECT_EQ(copy.name, copyName);
    EXPECT_NE(copy.id, menu.id);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("“Menu card 2” was changed on another device. "
                                                 "Your version is saved beside it as “%1”.")
                                      .arg(copyName)});
    EXPECT_EQ(content.selection(), copy.id);
    EXPECT_FALSE(content.draftNeedsSaving());
    // The original file keeps the other machine's name, and the copy has this window's name but
    // the link the draft had followed, "there.example".
    EXPECT_EQ(fileOf(menu.id)->name, QStringLiteral("Menu there"));
    EXPECT_EQ(fileOf(copy.id)->name, copyName);
    EXPECT_EQ(fileOf(copy.id)->payload.link.url, QStringLiteral("there.example"));
    EXPECT_EQ(storedVersion(here.codes(), menu.id)->name, QStringLiteral("Menu there"));
    there.reload();
    // After reloading, the other store also sees both entries.
    EXPECT_EQ(there.codes().size(), 2);
}

TEST_F(MainWindowTest, AFailedSaveStaysUnsavedAndCtrlSRetries)
{
    type("link.url", QStringLiteral("menu.example"));
    ActionBar *bar = editor().actionBar();
    // The path is worked out from the draft's id before the save, so the test can check that no
    // file appears while writes fail.
    const QString file = QDir(codesDir.path()).filePath(itemFileName(content().draft().id, SavedCode::fileExtension));
    {
        velmora::testing::FailingWrites failing(codesDir.path());
        press(Qt::Key_S);
    }
    ASSERT_EQ(alerts.size(), 1);
    // The unnamed draft is titled by its link, so the alert starts with "menu.example" and is
    // followed by the reason.
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Couldn't save “menu.example”: "))) << alerts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(bar->isShown());
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Unsaved changes"));
    EXPECT_TRUE(child<QPushButton>(*bar, QStringLiteral("actionBar.save"))->isEnabled());
    EXPECT_TRUE(content().draftNeedsSaving());

    // Leaving the scope lets writes succeed again, so the same key saves, the file appears, and
    // the status changes to Saved.
    press(Qt::Key_S); // the folder is writable again
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Saved"));
    EXPECT_FALSE(content().draftNeedsSaving());

    // Saving from the prompt that fails keeps the window and the draft.
    type("nameField", QStringLiteral("Menu"));
    promptAnswer = DraftChoice::save;
    {
        velmora::testing::FailingWrites failing(codesDir.path());
        EXPECT_FALSE(window.close());
    }
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(content().draft().name, QStringLiteral("Menu"));
}
