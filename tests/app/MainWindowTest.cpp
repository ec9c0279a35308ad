// Drives the real main window under the offscreen platform: typing, kinds,
// saving, deleting, export and copy through the menu shortcuts, the matrix
// regeneration rule, the save bar and store failures.

#include "MainWindowTestSupport.h"

// Walks one draft through several kinds. The ssid "Cafe;Bar" is expected with its semicolon
// escaped, as "Cafe\;Bar", inside "WIFI:T:WPA;S:...;;", so a fresh Wi-Fi draft is expected to use
// WPA security. While no name is typed, the ssid serves as both the name field's placeholder and
// the window title.
TEST_F(MainWindowTest, TypingANetworkNameShowsItsEncodedTextAndAPreview)
{
    EncodedTextBlock *encoded = editor().encodedBlock();
    EXPECT_FALSE(encoded->isVisible()) << "nothing encoded yet";
    EXPECT_EQ(editor().preview()->stateText(), QStringLiteral("Your code appears here"));

    chooseKind(PayloadKind::wifi);
    type("wifi.ssid", QStringLiteral("Cafe;Bar"));

    const QString expected = QStringLiteral("WIFI:T:WPA;S:Cafe\\;Bar;;");
    EXPECT_EQ(content().draft().payload.wifi.ssid, QStringLiteral("Cafe;Bar"));
    EXPECT_TRUE(encoded->isVisible());
    EXPECT_EQ(encoded->text(), expected);
    EXPECT_EQ(child<QLineEdit>(editor(), QStringLiteral("nameField"))->placeholderText(),
              QStringLiteral("Cafe;Bar"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Cafe;Bar"));
    // The preview image arrives after the text, hence waitFor. Decoding it with ZXing checks that
    // the drawn matrix carries exactly the encoded bytes.
    ASSERT_TRUE(waitFor([&] { return editor().preview()->image().has_value(); }));
    EXPECT_EQ(test::decodeWithZXing(*editor().preview()->image()), expected.toUtf8());

    // Switching kinds keeps what was typed under each.
    chooseKind(PayloadKind::link);
    type("link.url", QStringLiteral("menu.example"));
    EXPECT_EQ(encoded->text(), QStringLiteral("https://menu.example"));
    // After a round trip through the link kind, the Wi-Fi field still holds its text and encoding.
    // The draft's Wi-Fi payload also stays set while link is the current kind.
    chooseKind(PayloadKind::wifi);
    EXPECT_EQ(field("wifi.ssid")->text(), QStringLiteral("Cafe;Bar"));
    EXPECT_EQ(encoded->text(), expected);
    chooseKind(PayloadKind::link);
    EXPECT_EQ(field("link.url")->text(), QStringLiteral("menu.example"));
    EXPECT_EQ(content().draft().payload.wifi.ssid, QStringLiteral("Cafe;Bar"));

    // A phone number of spaces encodes nothing: no matrix and no problem.
    chooseKind(PayloadKind::phone);
    type("phone.number", QStringLiteral("   "));
    // Input of only whitespace yields neither a matrix nor a problem message, so the encoded block
    // hides instead of showing an error.
    EXPECT_FALSE(content().matrix());
    EXPECT_FALSE(content().problem());
    EXPECT_FALSE(encoded->isVisible());

    // The window shows a name as typed, even one holding Qt's modified mark.
    type("nameField", QStringLiteral("Sale [*]"));
    // QWidget::setWindowTitle treats "[*]" as the place for the modified mark and drops it while
    // the window is unmodified. The platform window's own title is read, so the literal text must
    // reach it.
    ASSERT_TRUE(window.windowHandle());
    EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("Sale [*]"));
}

// Every editor row, from name through content to the style pickers, must start at the same x in
// window coordinates. A missing widget maps to -1, so it fails the comparison instead of
// dereferencing null.
TEST_F(MainWindowTest, NameContentAndStyleFieldsShareOneEdge)
{
    chooseKind(PayloadKind::wifi);
    const char *const fields[] = {"nameField", "kindPicker", "wifi.ssid", "wifi.security",
                                  "moduleShapePicker", "correctionPicker"};
    const auto left = [&](const char *name) {
        QWidget *widget = child<QWidget>(editor(), QString::fromLatin1(name));
        return widget ? widget->mapTo(&window, QPoint(0, 0)).x() : -1;
    };
    for (const char *name : fields) {
        SCOPED_TRACE(name);
        EXPECT_EQ(left(name), left("nameField"));
    }
}

// The spy counts codesChanged so that a repeated Save can be shown to emit nothing. Ctrl+S on the
// empty draft stores nothing.
TEST_F(MainWindowTest, SaveStoresOnceAndSelectsTheRow)
{
    QSignalSpy changed(&store, &CodeStore::codesChanged);
    press(Qt::Key_S);
    EXPECT_TRUE(store.codes().isEmpty()) << "nothing to save without content";

    type("link.url", QStringLiteral("menu.example"));
    ActionBar *bar = editor().actionBar();
    // For a draft never saved, the bar offers Save and has nothing to discard.
    EXPECT_TRUE(bar->isShown());
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Not saved yet"));
    EXPECT_FALSE(child<QPushButton>(*bar, QStringLiteral("actionBar.discard"))->isEnabled());
    EXPECT_EQ(child<QPushButton>(*bar, QStringLiteral("actionBar.save"))->text(), QStringLiteral("Save"));

    press(Qt::Key_S); // focus is still in the address field
    ASSERT_EQ(store.codes().size(), 1);
    EXPECT_EQ(store.codes().first().id, content().draft().id);
    EXPECT_EQ(store.codes().first().payload.link.url, QStringLiteral("menu.example"));
    // Saving selects the stored code in both the content view and the sidebar, and hides the bar.
    // The status label still reads "Saved".
    EXPECT_EQ(content().selection(), content().draft().id);
    EXPECT_EQ(sidebar().selection(), content().draft().id);
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Saved"));
    const int changesAfterSave = changed.count();

    // A second Ctrl+S with no change must emit no codesChanged and leave one file on disk, not a
    // second copy.
    press(Qt::Key_S);
    EXPECT_EQ(changed.count(), changesAfterSave) << "an unchanged draft is not saved again";
    EXPECT_EQ(QDir(codesDir.path()).entryList(QDir::Files).size(), 1);

    // Editing the stored code offers Update and Discard; Discard restores it.
    type("nameField", QStringLiteral("Menu"));
    EXPECT_TRUE(bar->isShown());
    EXPECT_EQ(child<QLabel>(*bar, QStringLiteral("actionBar.status"))->text(), QStringLiteral("Unsaved changes"));
    EXPECT_EQ(child<QPushButton>(*bar, QStringLiteral("actionBar.save"))->text(), QStringLiteral("Update"));
    QPushButton *discard = child<QPushButton>(*bar, QStringLiteral("actionBar.discard"));
    ASSERT_TRUE(discard->isEnabled());
    QTest::mouseClick(discard, Qt::LeftButton);
    // Discard reloads the stored version, whose name was empty, and keeps the selection.
    EXPECT_EQ(content().draft().name, QString());
    EXPECT_EQ(field("nameField")->text(), QString());
    EXPECT_FALSE(bar->isShown());
    EXPECT_EQ(content().selection(), content().draft().id) << "editing never clears the selection";

    // Update through the bar's button.
    type("nameField", QStringLiteral("Menu"));
    QTest::mouseClick(child<QPushButton>(*bar, QStringLiteral("actionBar.save")), Qt::LeftButton);
    ASSERT_EQ(store.codes().size(), 1);
    EXPECT_EQ(store.codes().first().name, QStringLiteral("Menu"));
}

TEST_F(MainWindowTest, OpeningAndDeletingFollowTheSelection)
{
    type("link.url", QStringLiteral("first.example"));
    press(Qt::Key_S);
    const SavedCode first = store.codes().first();
    press(Qt::Key_N);
    EXPECT_NE(content().draft().id, first.id);
    EXPECT_FALSE(content().selection());
    EXPECT_EQ(field("link.url")->text(), QString());
    type("link.url", QStringLiteral("second.example"));
    press(Qt::Key_S);
    // value() throws if the just-saved draft is missing from the store, which stops the test here
    // rather than later.
    const SavedCode second = storedVersion(store.codes(), content().draft().id).value();

    // Picking a row replaces the draft once its unsaved edits are discarded.
    type("nameField", QStringLiteral("unsaved"));
    auto *list = child<QListView>(sidebar(), QStringLiteral("sidebar.list"));
    const std::optional<int> firstRow = sidebar().model()->rowOf(first.id);
    ASSERT_TRUE(firstRow);
    // Setting the current index does what a click on the row would do. The fixture's prompts list
    // records one prompt naming the unsaved draft, "unsaved". After it, the first code becomes the
    // draft, with its own empty name.
    list->setCurrentIndex(sidebar().model()->index(*firstRow));
    EXPECT_EQ(prompts, QStringList{QStringLiteral("unsaved")});
    EXPECT_EQ(content().draft().id, first.id);
    EXPECT_EQ(field("link.url")->text(), QStringLiteral("first.example"));
    EXPECT_EQ(field("nameField")->text(), QString());

    // Deleting another code leaves the draft alone.
    sidebar().requestDelete(second.id);
    EXPECT_EQ(content().draft().id, first.id);
    EXPECT_EQ(content().selection(), first.id);

    // Deleting the edited code starts a new one.
    sidebar().requestDelete(first.id);
    EXPECT_TRUE(store.codes().isEmpty());
    EXPECT_NE(content().draft().id, first.id);
    // The new code has a default payload, neither view keeps a selection, and no alert is raised.
    EXPECT_EQ(content().draft().payload, QRPayload{});
    EXPECT_FALSE(content().selection());
    EXPECT_FALSE(sidebar().selection());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(MainWindowTest, TheDeleteKeyRemovesTheSelectedRowAndItsFile)
{
    // Three stored codes; the Delete key on the list, first, middle and last
    // row in turn: the row's file goes, the files match the list, and a
    // deleted draft becomes a new code.
    for (const char *url : {"a.example", "b.example", "c.example"}) {
        press(Qt::Key_N);
        type("link.url", QString::fromLatin1(url));
        press(Qt::Key_S);
    }
    ASSERT_EQ(store.codes().size(), 3);
    auto *list = child<QListView>(sidebar(), QStringLiteral("sidebar.list"));
    // Both lambdas return sorted file names. Equality means the folder holds exactly one file per
    // stored code and nothing else.
    const auto filesOnDisk = [&] {
        QStringList names = QDir(codesDir.path()).entryList(QDir::Files, QDir::Name);
        return names;
    };
    const auto filesOfList = [&] {
        QStringList names;
        for (const SavedCode &code : store.codes())
            names << itemFileName(code.id, SavedCode::fileExtension);
        names.sort();
        return names;
    };
    struct Row {
        const char *name;
        int row;
    };
    // A duplicate first, so that the first row is the freshest copy.
    sidebar().duplicateCode(store.codes().first().id);
    ASSERT_EQ(store.codes().size(), 4);
    // Indexes are clamped to the last row. With 4 rows, then 3, then 2, the values {0,1,1} pick
    // row 0, then row 1 (the middle of three), then row 1 (the last of two).
    const Row rows[] = {{"first row", 0}, {"middle row", 1}, {"last row", 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int count = sidebar().model()->rowCount();
        const int index = std::min(row.row, count - 1);
        const QUuid id = sidebar().model()->codeAt(index).id;
        // The list takes focus so the Delete key reaches it. Selecting a row loads that code as
        // the draft, which is checked before deleting.
        list->setFocus();
        list->setCurrentIndex(sidebar().model()->index(index));
        ASSERT_EQ(content().draft().id, id);
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_FALSE(storedVersion(store.codes(), id));
        EXPECT_FALSE(QFileInfo::exists(QDir(codesDir.path()).filePath(itemFileName(id, SavedCode::fileExtension))));
        EXPECT_EQ(filesOnDisk(), filesOfList());
        EXPECT_NE(content().draft().id, id) << "the deleted draft becomes a new code";
        EXPECT_EQ(content().draft().payload, QRPayload{});
    }
    // Four codes less three deletions leave one.
    EXPECT_EQ(store.codes().size(), 1);
    EXPECT_TRUE(alerts.isEmpty());
}

// A short text is stored first, so the oversized edit below is a change to a stored code.
TEST_F(MainWindowTest, TooMuchContentShowsTheCapacityMessageAndBlocksSaveExportAndCopy)
{
    chooseKind(PayloadKind::text);
    auto *body = child<QPlainTextEdit>(editor(), QStringLiteral("text.body"));
    body->insertPlainText(QStringLiteral("short"));
    press(Qt::Key_S);
    ASSERT_EQ(store.codes().size(), 1);

    // Adding 3000 characters exceeds what a matrix can hold. There is no matrix, the problem
    // equals capacityProblemMessage(), and the preview shows it with a warning symbol once it
    // updates.
    body->insertPlainText(QString(3000, QLatin1Char('x')));
    EXPECT_FALSE(content().matrix());
    EXPECT_EQ(content().problem(), capacityProblemMessage());
    ASSERT_TRUE(waitFor([&] { return editor().preview()->stateText() == capacityProblemMessage(); }));
    EXPECT_EQ(editor().preview()->stateSymbolName(), QStringLiteral("exclamationmark.triangle"));

    ActionBar *bar = editor().actionBar();
    // Save is disabled, but Discard stays enabled because there is a stored version to return to.
    EXPECT_TRUE(bar->isShown()) << "a stored code with changes can still be discarded";
    EXPECT_FALSE(child<QPushButton>(*bar, QStringLiteral("actionBar.save"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*bar, QStringLiteral("actionBar.discard"))->isEnabled());
    for (const char *name : {"exportButton", "copyButton"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(exportBarButton(name)->isEnabled());
    }

    // Of the three shortcuts, only Ctrl+S is counted on the bus. The count rises by one while the
    // stored body stays "short", no offer is made, nothing reaches the clipboard and no share file
    // remains.
    const qint64 commandsBefore = bus.saveToLibrary();
    press(Qt::Key_S);
    press(Qt::Key_E);
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(bus.saveToLibrary(), commandsBefore + 1) << "the command is raised, and ignored";
    EXPECT_EQ(store.codes().first().payload.text.body, QStringLiteral("short"));
    EXPECT_TRUE(offers.empty());
    EXPECT_TRUE(clipboardFormats().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !editor().shareFile(); }));
}

// Copy writes one clipboard item with PDF and PNG forms. The PNG follows the export size of 512
// and decodes to the link, whatever export format is chosen.
TEST_F(MainWindowTest, CopyPutsOneItemWithPdfAndPng)
{
    type("link.url", QStringLiteral("menu.example"));
    content().setExportSize({512});
    content().setFormat(ExportFormat::svg); // the format does not matter

    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboardFormats(), (QStringList{QStringLiteral("application/pdf"), QStringLiteral("image/png")}));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    EXPECT_EQ(png.size(), QSize(512, 512));
    EXPECT_EQ(test::decodeWithZXing(png), QByteArray("https://menu.example"));

    // The export bar's Copy does the same.
    QGuiApplication::clipboard()->clear();
    // The clipboard was cleared first, so the formats seen here are a fresh write by the button,
    // not a leftover.
    QTest::mouseClick(exportBarButton("copyButton"), Qt::LeftButton);
    EXPECT_EQ(clipboardFormats(), (QStringList{QStringLiteral("application/pdf"), QStringLiteral("image/png")}));
}

// Each row clears the name and types another, and Ctrl+E then offers one file name. A blank name
// falls back to the summary "Home", spaces are trimmed, and "/" becomes "-" so the name cannot
// form a path.
TEST_F(MainWindowTest, ExportOffersASafeNameAndWritesTheChosenFile)
{
    chooseKind(PayloadKind::wifi);
    type("wifi.ssid", QStringLiteral("Home"));

    struct Row {
        const char *name;
        QString typedName;
        QString offered;
    };
    const Row rows[] = {
        {"blank name: the summary", QStringLiteral("   "), QStringLiteral("Home")},
        {"trimmed name", QStringLiteral("  Guest Wi-Fi  "), QStringLiteral("Guest Wi-Fi")},
        {"a slash would make a path", QStringLiteral("Floor 1/2"), QStringLiteral("Floor 1-2")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit *name = field("nameField");
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        type("nameField", row.typedName);
        offers.clear();
        press(Qt::Key_E); // Ctrl+E also moves to the line's end in a text field
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(offers[0].offer.fileName, row.offered);
    }

    // No format or size was chosen, so the offer is expected as a PNG of 1024 pixels that encodes
    // the Wi-Fi text.
    const ExportOffer &offer = offers[0].offer;
    EXPECT_EQ(offer.format, ExportFormat::png);
    EXPECT_EQ(offer.document.contentType, QStringLiteral("image/png"));
    const QImage image = QImage::fromData(offer.document.data, "PNG");
    EXPECT_EQ(image.size(), QSize(1024, 1024));
    EXPECT_EQ(test::decodeWithZXing(image), QByteArray("WIFI:T:WPA;S:Home;;"));

    // The chosen file gets exactly the offered bytes.
    const QString path = shareDir.filePath(QStringLiteral("exported.png"));
    // chosen is the callback the save dialog would call with the picked path. The file must hold
    // the offered bytes unchanged.
    offers[0].chosen(path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), offer.document.data);
    EXPECT_TRUE(alerts.isEmpty());

    // A write that fails is alerted, naming the file and the system's reason.
    offers[0].chosen(shareDir.filePath(QStringLiteral("missing/exported.png")));
    // The "missing" folder was never created, so writing fails. The alert carries the system's
    // reason after the colon, which makes it longer than the prefix alone.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Couldn't export “exported.png”: ")))
        << alerts[0].toStdString();
    EXPECT_GT(alerts[0].size(), QStringLiteral("Couldn't export “exported.png”: ").size());

    // The export bar's button offers the chosen format at the chosen size.
    offers.clear();
    // PDF is chosen by its button and 2048 through the combo's activated signal, and both are
    // stored on the content. The name typed last, "Floor 1-2", is still the one offered.
    QTest::mouseClick(child<QToolButton>(*editor().exportBar(), "format.pdf"), Qt::LeftButton);
    auto *sizes = child<QComboBox>(*editor().exportBar(), "sizePicker");
    sizes->setCurrentIndex(sizes->findData(2048.0));
    emit sizes->activated(sizes->currentIndex());
    QTest::mouseClick(exportBarButton("exportButton"), Qt::LeftButton);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].offer.format, ExportFormat::pdf);
    EXPECT_EQ(offers[0].offer.document.contentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(offers[0].offer.fileName, QStringLiteral("Floor 1-2"));
    EXPECT_EQ(content().format(), ExportFormat::pdf);
    EXPECT_EQ(content().exportSize(), 2048);
    // The PDF's page box must measure 2048 by 2048, matching the chosen size.
    const QRegularExpression page(QStringLiteral("/MediaBox \\[\\s*0 0 2048 2048\\s*\\]"));
    EXPECT_TRUE(page.match(QString::fromLatin1(offers[0].offer.document.data)).hasMatch());
}

// Export and Copy take one way whether the menu or the export bar asks: the
// same bytes of the chosen format and size are offered, the same item copied.
TEST_F(MainWindowTest, MenuAndButtonsExportAndCopyTheSameBytes)
{
    type("nameField", QStringLiteral("Menu"));
    type("link.url", QStringLiteral("menu.example"));
    struct Row {
        const char *name;
        ExportFormat format;
        ExportSize size;
        QByteArray signature; // empty: nothing may be offered
        int pngSide = 0;
    };
    // The PNG rows check that the bytes begin with the PNG file signature.
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The printed row asks for 30 mm at 600 per inch: 30 / 25.4 × 600 ≈ 708.7, expected as a
    // 709-pixel side. A PDF of size zero and a 40000-pixel PNG are expected to produce no offer at
    // all.
    const Row rows[] = {
        {"png", ExportFormat::png, {256}, png, 256},
        {"svg", ExportFormat::svg, {256}, QByteArray("<?xml")},
        {"pdf", ExportFormat::pdf, {256}, QByteArray("%PDF-")},
        {"printed png", ExportFormat::png, {30, SizeUnit::millimetres, 600}, png, 709},
        {"pdf page of no size", ExportFormat::pdf, {0}, QByteArray()},
        {"png beyond the renderer", ExportFormat::png, {40000}, QByteArray()},
    };
    // Reads both forms of the current clipboard item, or two empty arrays when there is none, so
    // the menu's copy and the button's copy can be compared whole.
    const auto clipboardItem = [] {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data ? std::pair(data->data(QStringLiteral("application/pdf")), data->data(QStringLiteral("image/png")))
                    : std::pair(QByteArray(), QByteArray());
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        content().setFormat(row.format);
        content().setExportSize(row.size);
        offers.clear();
        // Ctrl+E and the button each export once. Waiting up to 30 s after each lets a
        // worker-thread export finish, so the next request is not ignored as busy.
        press(Qt::Key_E);
        ASSERT_TRUE(waitFor([&] { return !editor().exportBar()->isExporting(); }, 30000));
        QTest::mouseClick(exportBarButton("exportButton"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !editor().exportBar()->isExporting(); }, 30000));

        QGuiApplication::clipboard()->clear();
        press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const auto menuCopy = clipboardItem();
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(exportBarButton("copyButton"), Qt::LeftButton);
        EXPECT_EQ(clipboardItem(), menuCopy);

        // Rows that cannot be exported give no offer by either path. The copy comparison above
        // still ran for them.
        if (row.signature.isEmpty()) {
            EXPECT_TRUE(offers.empty());
            continue;
        }
        // The menu and the button each add one offer, and the two offers must be equal.
        ASSERT_EQ(offers.size(), 2u);
        const QByteArray &bytes = offers[0].offer.document.data;
        EXPECT_TRUE(bytes.startsWith(row.signature));
        EXPECT_EQ(offers[1].offer, offers[0].offer);
        EXPECT_FALSE(menuCopy.second.isEmpty());
        if (row.pngSide > 0) {
            EXPECT_EQ(QImage::fromData(bytes, "PNG").size(), QSize(row.pngSide, row.pngSide));
        }
    }
}

// A large PNG takes a while: it is made on a worker thread, the window stays
// responsive and shows that it is busy, and the bytes are offered when they
// are there; a small one still comes back at once.
TEST_F(MainWindowTest, LargePngsAreMadeOffTheUiThreadWithProgress)
{
    // A rounded, gradient style is applied through styleChanged, the way the style controls report
    // edits. That style, kept in styled, is the one the export must use.
    type("link.url", QStringLiteral("menu.example"));
    auto *styleEditor = child<StyleEditor>(editor(), QStringLiteral("styleEditor"));
    QRStyle styled = content().draft().style;
    styled.moduleShape = ModuleShape::rounded;
    styled.gradientEnabled = true;
    emit styleEditor->styleChanged(styled);
    ExportBar &bar = *editor().exportBar();
    // A zero delay shows the progress bar as soon as an export starts.
    bar.setProgressDelay(std::chrono::milliseconds(0));
    QPushButton *exportButton = exportBarButton("exportButton");
    auto *progress = child<QProgressBar>(bar, "exportProgress");
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->accessibleName().isEmpty());

    content().setExportSize({4096});
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // The click returns while the export is still running: no offer exists yet and the button is
    // disabled.
    EXPECT_TRUE(bar.isExporting()) << "the click returns before the bytes exist";
    EXPECT_TRUE(offers.empty());
    EXPECT_FALSE(exportButton->isEnabled());
    QTest::mouseClick(exportButton, Qt::LeftButton); // ignored while busy
    press(Qt::Key_E);                                // and so is the menu
    EXPECT_TRUE(progress->isVisible());
    // The style may change meanwhile; the export keeps the one it started with.
    emit styleEditor->styleChanged(QRStyle{});
    // QTRY waits up to 30 s for the single offer. Its bytes must equal exportData with styled, not
    // the default style set meanwhile. A single offer also shows that the second click and Ctrl+E
    // were dropped.
    QTRY_COMPARE_WITH_TIMEOUT(offers.size(), 1u, 30000);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(bar.isExporting());
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_EQ(offers[0].offer.document.data, exportData(ExportFormat::png, *content().matrix(), styled, 4096));

    // At 1024 the PNG is expected back before the click returns: not exporting, and a second offer
    // at once.
    content().setExportSize({1024});
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_FALSE(bar.isExporting());
    EXPECT_EQ(offers.size(), 2u);
}

// generationCount counts matrix builds. Shape, name, colour and export size edits must leave it
// unchanged.
TEST_F(MainWindowTest, OnlyTextAndCorrectionRegenerateTheMatrix)
{
    type("link.url", QStringLiteral("menu.example"));
    const int afterTyping = content().generationCount();
    const std::optional<QRMatrix> matrix = content().matrix();
    ASSERT_TRUE(matrix);

    auto *shapes = child<QComboBox>(editor(), QStringLiteral("moduleShapePicker"));
    // Index 2 is picked only to move off the square shape, as checked below.
    shapes->setCurrentIndex(2);
    type("nameField", QStringLiteral("Menu"));
    EXPECT_NE(content().draft().style.moduleShape, ModuleShape::square);
    EXPECT_EQ(content().generationCount(), afterTyping);

    // A colour edit arrives the way every style control reports one.
    auto *styleEditor = child<StyleEditor>(editor(), QStringLiteral("styleEditor"));
    QRStyle recoloured = content().draft().style;
    recoloured.foreground = RGBAColor{0.6, 0.1, 0.2, 1.0};
    emit styleEditor->styleChanged(recoloured);
    EXPECT_EQ(content().draft().style.foreground, recoloured.foreground);
    EXPECT_EQ(content().generationCount(), afterTyping);

    // A new share file follows a new size; the matrix does not.
    EXPECT_EQ(editor().shareFile(), shareDir.filePath(QStringLiteral("Menu.png")));
    content().setExportSize({256});
    const std::optional<QString> shared = editor().prepareShareFile();
    ASSERT_TRUE(shared);
    EXPECT_EQ(QImage(*shared).size(), QSize(256, 256));
    EXPECT_EQ(content().generationCount(), afterTyping);

    auto *correction = child<QComboBox>(editor(), QStringLiteral("correctionPicker"));
    // Raising the correction level builds exactly one new matrix, and it differs from the first.
    correction->setCurrentIndex(static_cast<int>(Correction::high));
    EXPECT_EQ(content().generationCount(), afterTyping + 1);
    EXPECT_NE(content().matrix(), matrix);
}

TEST_F(MainWindowTest, TheShareFileIsMadeWhenItLeavesAndHoldsTheCurrentCode)
{
    // checksStarted counts scan checks. Waiting for a new one means typing has paused.
    const QDir folder(shareDir.path());
    const int checksBefore = editor().scanStatus()->checksStarted();
    type("nameField", QStringLiteral("Menu"));
    type("link.url", QStringLiteral("menu.example"));
    // The scan check starts only once typing has paused: by then nothing
    // has been drawn for sharing.
    ASSERT_TRUE(waitFor([&] { return editor().scanStatus()->checksStarted() > checksBefore; }));
    // No file exists yet, because the share file is written only when the code leaves.
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());

    // What leaves is exactly what Export makes of the code at that moment.
    const auto currentExport = [&] {
        return exportData(content().format(), *content().matrix(), content().draft().style,
                          content().chosenSize());
    };
    // share clicks Share, closes the popup menu and returns the file the bar wrote. No popup means
    // the share failed.
    const auto share = [&]() -> std::optional<QString> {
        QTest::mouseClick(exportBarButton("shareButton"), Qt::LeftButton);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return std::nullopt;
        menu->close();
        return editor().exportBar()->shareFile();
    };
    // drag builds the preview's drag data and expects exactly one local file URL.
    const auto drag = [&]() -> std::optional<QString> {
        std::unique_ptr<QMimeData> data(editor().preview()->createDragMimeData());
        if (!data || data->urls().size() != 1)
            return std::nullopt;
        return data->urls().first().toLocalFile();
    };
    struct Row {
        const char *name;
        std::function<void()> edit;
        std::function<std::optional<QString>()> leave;
        const char *fileName;
    };
    // The edits build on each other: "/drinks" and "/food" are appended to the address, and "
    // card" to the name, giving "Menu card". The file name follows the name and format, while a
    // new size only changes the file's content.
    const Row rows[] = {
        {"shared", [] {}, share, "Menu.png"},
        {"edited, then shared", [&] { type("link.url", QStringLiteral("/drinks")); }, share, "Menu.png"},
        {"edited, then dragged", [&] { type("link.url", QStringLiteral("/food")); }, drag, "Menu.png"},
        {"another format", [&] { content().setFormat(ExportFormat::svg); }, share, "Menu.svg"},
        {"another size", [&] { content().setExportSize({256}); }, drag, "Menu.svg"},
        {"renamed", [&] { type("nameField", QStringLiteral(" card")); }, share, "Menu card.svg"},
        {"a printed size", [&] { content().setExportSize({30, SizeUnit::millimetres, 600}); }, drag, "Menu card.svg"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.edit();
        const std::optional<QString> path = row.leave();
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, folder.filePath(QString::fromLatin1(row.fileName)));
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), currentExport());
    }
    EXPECT_TRUE(alerts.isEmpty());

    // A file that cannot be written is reported, and nothing is offered.
    type("link.url", QStringLiteral("/late"));
    {
        // While FailingWrites is in scope, writes into the share folder fail. Share opens no
        // popup, the drag yields no data, and the single alert names the file.
        const velmora::testing::FailingWrites failing(shareDir.path());
        QTest::mouseClick(exportBarButton("shareButton"), Qt::LeftButton);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(drag());
    }
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], QStringLiteral("Couldn't make “Menu card.svg” to share."));
}

TEST_F(MainWindowTest, EachNewStoreErrorIsAlertedOnce)
{
    // Two codes of one name whose files the system refuses to remove fail
    // with the same message: the store's text does not change the second time.
    for (int i = 0; i < 2; ++i) {
        press(Qt::Key_N);
        type("nameField", QStringLiteral("Kept"));
        type("link.url", QStringLiteral("kept.example"));
        press(Qt::Key_S);
    }
    ASSERT_EQ(store.codes().size(), 2);
    const QList<SavedCode> codes = store.codes();
    for (const SavedCode &code : codes) {
        // Each stored file is replaced by a folder with a child inside, so removing that path
        // fails.
        const QString file = QDir(codesDir.path()).filePath(itemFileName(code.id, SavedCode::fileExtension));
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inner")));
    }
    sidebar().requestDelete(codes[0].id);
    sidebar().requestDelete(codes[1].id);
    // Both deletes fail with the same text, yet only one alert is expected, and content().alert()
    // holds it.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Couldn't delete “Kept”: "))) << alerts[0].toStdString();
    EXPECT_EQ(content().alert(), alerts[0]);
}

// Builds the window without the fixture. The save dialog presenter keeps the chosen callback so
// the test can answer it later.
TEST(ContentViewAlert, QuotesTypedNamesAsText)
{
    QTemporaryDir codes, styles, exports;
    CodeStore store(codes.path());
    StyleStore styleStore(styles.path());
    CommandBus bus;
    MainWindow window(&store, &styleStore, &bus, nullptr);
    std::function<void(const QString &)> choose;
    window.content()->setSaveDialogPresenter(
        [&](const ExportOffer &, std::function<void(const QString &)> chosen) { choose = chosen; });
    window.show();
    auto *url = child<QLineEdit>(window, QStringLiteral("link.url"));
    QTest::keyClicks(url, QStringLiteral("menu.example"));
    bus.raiseExportCode();
    ASSERT_TRUE(choose);

    // The path lies in a folder that does not exist, and its file name contains "<i>". The alert
    // must show the name as literal text, and showsPlainText checks that the box does not read it
    // as markup.
    choose(QDir(exports.path()).filePath(QStringLiteral("missing/<i>Menu.png")));
    auto *box = window.findChild<QMessageBox *>(QStringLiteral("alert"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Couldn't export “<i>Menu.png”: ")))
        << box->text().toStdString();
    EXPECT_TRUE(showsPlainText(*box));
    // Rejecting the box must clear the content view's alert.
    box->reject();
    EXPECT_TRUE(waitFor([&] { return !window.content()->alert(); }));
}

// counter points to a CommandBus counting member. Each row triggers its action and checks that its
// own count rises by exactly one.
TEST_F(MainWindowTest, MenusRaiseTheirCommands)
{
    struct Row {
        const char *action;
        QString text;
        QKeySequence shortcut;
        std::int64_t (CommandBus::*counter)() const;
    };
    const Row rows[] = {
        {"action.newCode", QStringLiteral("&New Code"), QKeySequence(QStringLiteral("Ctrl+N")), &CommandBus::newCode},
        {"action.saveToLibrary", QStringLiteral("&Save to Library"), QKeySequence(QStringLiteral("Ctrl+S")), &CommandBus::saveToLibrary},
        {"action.exportCode", QStringLiteral("&Export\u2026"), QKeySequence(QStringLiteral("Ctrl+E")), &CommandBus::exportCode},
        {"action.copyImage", QStringLiteral("&Copy Code"), QKeySequence(QStringLiteral("Ctrl+Shift+C")), &CommandBus::copyImage},
        {"action.addSamples", QStringLiteral("&Add Sample Codes"), QKeySequence(), &CommandBus::addSamples},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.action);
        QAction *action = window.action(QString::fromLatin1(row.action));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), row.text);
        EXPECT_EQ(action->shortcut(), row.shortcut);
        const std::int64_t before = (bus.*row.counter)();
        action->trigger();
        EXPECT_EQ((bus.*row.counter)(), before + 1);
    }
    // The draft is empty while the loop runs, and Save stores nothing without content, so the nine
    // codes are expected to come from Add Sample Codes.
    EXPECT_EQ(store.codes().size(), 9) << "Add Sample Codes adds the samples";
    ASSERT_TRUE(window.action(QStringLiteral("action.quit")));
    EXPECT_EQ(window.action(QStringLiteral("action.quit"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // Each press of New Code is handled on its own.
    const QUuid before = content().draft().id;
    // Two presses of Ctrl+N in a row must give two fresh ids, not one.
    press(Qt::Key_N);
    const QUuid once = content().draft().id;
    press(Qt::Key_N);
    EXPECT_NE(once, before);
    EXPECT_NE(content().draft().id, once);
}

// The Copied label lasts from the latest copy. The reset timer's 1400 ms default is checked, then
// shortened to 300 ms for the rest of the test.
TEST(EncodedTextBlock, CopiedLastsFromTheLastCopy)
{
    EncodedTextBlock block;
    block.show();
    block.setText(QStringLiteral("tel:+15550100"));
    auto *button = child<QToolButton>(block, QStringLiteral("encoded.copy"));
    auto *timer = child<QTimer>(block, QStringLiteral("encoded.resetTimer"));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 1400);
    // The rest runs on a short wait rather than sit out the real one.
    block.setCopiedDuration(std::chrono::milliseconds(300));
    EXPECT_EQ(button->text(), QStringLiteral("Copy"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("tel:+15550100"));
    EXPECT_EQ(button->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(block.isShowingCopied());

    // Once less than 150 ms remain, a second click must restart the timer, raising the remaining
    // time and keeping "Copied". The label returns to "Copy" after the timer fires.
    ASSERT_TRUE(waitFor([&] { return timer->remainingTime() < 150; }));
    const int remainingBefore = timer->remainingTime();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_GT(timer->remainingTime(), remainingBefore) << "a second copy restarts the wait";
    EXPECT_EQ(button->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(waitFor([&] { return button->text() == QStringLiteral("Copy"); }, 10000));
}
