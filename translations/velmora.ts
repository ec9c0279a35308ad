<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>BatchRun</name>
    <message>
        <source>the row has %1 cells, the header %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the row is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the row names no kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a kind (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a field of kind &quot;%2&quot; (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 takes %2, not &quot;%3&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table is empty; it needs a header row naming the columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--kind &quot;%1&quot; is not a known kind (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--name %1: the table has no such column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the column &quot;%1&quot; appears twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown columns %1; columns are kind and the field names of the kinds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table has no kind column; add one or give --kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists; --force replaces it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not create the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot load the QR readers: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not make the %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not draw the code to check that it scans</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the header row: %1; save the table as UTF-8, or name its encoding with --encoding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--encoding %1: not an encoding batch can read; it takes encodings that write commas, quotes and line breaks as in ASCII, such as windows-1252 or shift_jis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>row %1 (line %2), column %3 is not %4 text, so nothing was written; save the table as UTF-8, or name its encoding with --encoding (such as windows-1252)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>row %1 (line %2): %3; nothing was written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table was changed while the batch read it (row %1 is not what it was); run the batch again once it is saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; %2 of %3 rows were not started, see %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the batch was interrupted before anything was written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the batch was interrupted</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CodeStore</name>
    <message>
        <source>%1 (conflict %2)</source>
        <comment>name of this machine&apos;s version when another changed the code</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColorPickerModel</name>
    <message>
        <source>%1%</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Correction</name>
    <message>
        <source>Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quartile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>~%1% recoverable</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CsvReader</name>
    <message>
        <source>the row is longer than %1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a quoted field starting on line %1 is never closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the quote opened on line %1 is never closed, so every later line is part of one cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the quote opened on line %1 runs over line breaks past %2 MiB; is it left open?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cell %1 is not UTF-8 text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cell %1 is not %2 text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DraftState</name>
    <message>
        <source>QR Code</source>
        <comment>Default export filename</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportFormat</name>
    <message>
        <source>px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitmap. Best for the web, chat and slides.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vector. Scales to any size; edit in a design app.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vector. Best for print and large-format signage.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EyeShape</name>
    <message>
        <source>Square</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rounded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leaf</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ItemFolder</name>
    <message>
        <source>Couldn&apos;t save “%1”: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t delete “%1”: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t save %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibraryFolders</name>
    <message>
        <source>Couldn&apos;t use the synchronised folder “%1”: %2. The library stays on this computer.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogoImport</name>
    <message>
        <source>That image is larger than 20 MB. Choose a smaller file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That file isn&apos;t an image Velmora can read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That image is %1 pixels, more than the %2 megapixels a logo may have. Choose a smaller image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading that image (a progressive JPEG of %1 pixels) would take more than %2 MB of memory. Choose a smaller image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading that image (a progressive JPEG of %1 pixels in %2 scans) would take too long. Choose a smaller image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 × %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That isn&apos;t a file Velmora can read as an image: it is a folder, a pipe or a device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough memory to read that file.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MatrixGenerator</name>
    <message>
        <source>That&apos;s more content than one QR code can hold. Shorten it, or drop the error correction level.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MissingContent</name>
    <message>
        <source>the location needs both a latitude and a longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the coordinate &quot;%1&quot; is not a decimal number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the link is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the text is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the Wi-Fi network has no name (ssid)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the contact needs a name, organization, phone, email or website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the email has no address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the message has no number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the phone number is empty</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModuleShape</name>
    <message>
        <source>Square</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rounded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diamond</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Modules</name>
    <message>
        <source>it has no stamp (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its stamp cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its %1 is not a Velmora module stamp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its stamp has layout %1, not %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is from Velmora %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has no entry %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its %1 has signature %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is refused: %2; expected a module of Velmora %3 with %4 signature %5</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PayloadFields</name>
    <message>
        <source>true or false</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WPA, WEP or nopass</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PayloadJson</name>
    <message>
        <source>payload is missing &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>payload &quot;%1&quot; is not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>payload &quot;%1&quot;: &quot;%2&quot; is not a string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>payload &quot;%1&quot;: &quot;%2&quot; is not a boolean</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>payload &quot;%1&quot;: &quot;%2&quot; is not a known security type: &quot;%3&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>payload &quot;%1&quot; is missing &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>payload is not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>payload is missing &quot;kind&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>payload &quot;kind&quot; is not a string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>payload &quot;kind&quot; is not a known kind: &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PayloadKind</name>
    <message>
        <source>Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wi-Fi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordFormat</name>
    <message>
        <source>is larger than %1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory to read it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file does not hold a JSON object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>record is missing &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a UUID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a date-time with whole seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a finite number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the record&apos;s dates cannot be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a JSON object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a saved code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a saved style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its name is not valid UTF-8 text; rename it to open it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it would be larger than %1 MiB, more than can be read back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SampleLibrary</name>
    <message>
        <source>Portfolio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Studio Wi-Fi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product Designer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found your poster</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanned the code and wanted to get in touch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Say hello</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table 12 — you&apos;re all set. Show this to your server to reorder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table 12</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Studio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I&apos;d like to book a slot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text the desk</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SavedStyle</name>
    <message>
        <source>Untitled style</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScanCheck</name>
    <message>
        <source>reads at %1 px and far away (%2 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not read far away (%1 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not read at %1 px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not read at %1 px nor far away (%2 px)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scans well</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the logo hides too much — shrink it to %1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the logo hides too much — remove it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the margin is too narrow — widen the quiet zone to 4 modules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hard to read from afar — use square corners or print it larger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hard to read from afar — print it larger or use plainer shapes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too few pixels per module — export it larger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>some scanners miss it — try plainer shapes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>May not scan: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> on a dark page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> on a white page</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StarterStyles</name>
    <message>
        <source>Classic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Midnight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Neon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ink</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StyleChecks</name>
    <message>
        <source>The logo can&apos;t be read as an image, so the code is drawn without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The QR standard calls for a 4-module margin. Less than that and scanners struggle to find the code against a busy background.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logo is %1 pixels, more than the %2 megapixels a logo may have, so the code is drawn without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the logo (a progressive JPEG of %1 pixels) would take more than %2 MB of memory, so the code is drawn without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the logo (a progressive JPEG of %1 pixels in %2 scans) would take too long, so the code is drawn without it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unreadable on a dark page — give it a light background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too pale on a white page — darken the ink</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>contrast too low — make the ink opaque</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>contrast too low — darken the gradient&apos;s end colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>contrast too low — darken the ink</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>light-on-dark — use a dark ink on a light background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On a dark page this code can&apos;t be read: its background lets the page show through. Give it a light background if it may be placed on anything dark.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Darken the ink: on a white page the contrast is %1:1, scanners need about %2:1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make the ink opaque or darker: contrast is %1:1, scanners need about %2:1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Darken the gradient&apos;s end colour or lighten the background: contrast is %1:1, scanners need about %2:1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Darken the ink or lighten the background: contrast is %1:1, scanners need about %2:1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light-on-dark codes are not read by many scanners. Use a dark ink on a light background.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Even the smallest logo hides more of this code than High correction can repair. Remove the logo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Even the smallest logo hides more of this code than %1 correction can repair. Remove the logo, or raise the error correction.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This logo hides more of the code than High correction can repair. Shrink the logo to %1 %.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This logo hides more of the code than %1 correction can repair. Shrink the logo to %2 %, or raise the error correction.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Any logo in the middle of this code covers its alignment pattern, which scanners need and no error correction repairs. Remove the logo, or shorten the content so the code gets smaller.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logo covers the code&apos;s alignment pattern, which scanners need and no error correction repairs. Shrink the logo to %1 %.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logo covers the patterns scanners find the code by, even at its smallest. Remove the logo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logo covers the code&apos;s timing or position patterns, which scanners find the code by and no error correction repairs. Shrink the logo to %1 %.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circle corners need about 5 pixels per module when a scanner sees the code at a slant, where the other corners need 2. Print the code larger, or choose other corners.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StyleJson</name>
    <message>
        <source>style &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not an object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is missing &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>style &quot;%1&quot; is not a boolean</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>style &quot;%1&quot; is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>style &quot;%1&quot; is not an integer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>style &quot;%1&quot; is not a string</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>style &quot;%1&quot; is not a known value: &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>style &quot;%1&quot; is not valid Base64</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>style is missing &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>style is not an object</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StyleStore</name>
    <message>
        <source>Style %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TableFile</name>
    <message>
        <source>a table that is not a regular file is read into memory and may have at most %1 MiB; save it as a file first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory to read it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is a device, not a table; give - to read standard input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the table was changed while the batch read it; run the batch again once it is saved</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateChecker</name>
    <message>
        <source>Velmora %1 is available; you have %2. Download it from %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velmora %1 is the newest version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is Velmora %1. Updates come with your system&apos;s packages.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the update feed holds no release.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the network part cannot be loaded (%1).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VelmoraCli</name>
    <message>
        <source>batch needs TABLE.csv, a table with a header row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>batch needs --out DIR, the folder for the files and report.csv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--format takes png|svg|pdf, not &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--jobs takes a whole number from 1 to 1024, not &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--kind needs a kind, such as link, text or wifi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--name needs the name of a column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 rows failed; see %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one file per row of a table, and DIR/report.csv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Folder for batch&apos;s files and report.csv; created when missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export format: png, svg or pdf.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build the payload from fields instead of INPUT.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name batch&apos;s files from this column (default: table name and row number).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows batch draws at once; default: one per core.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Let batch replace files that exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read each code back first; write only those that scan.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch tables: a header row, then one row per code; the column kind names each row&apos;s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>kind (or --kind gives it), the other columns are field names as for --field.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>report.csv lists row, file, length, version, correction, scan, status (ok, empty,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With --verify each code is read back first, and one that does not scan is not written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot load the drawing commands: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nothing to encode: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw in the style of a saved style (.velmorastyle) or saved code; default: the saved code&apos;s, else the default style.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export size: pixels for png, points for svg and pdf, or a printed size such as 30mm or 1.5in; default: 1024.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution of a png: the pixels of a printed size and the dots per inch it records; default: 300 for a printed size, else 72.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not valid JSON: %1 at byte %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>holds no JSON object</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--size takes a number above 0, in pixels or with mm or in, not &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--size %1 at %2 dpi is %3 pixels; png is at most %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--size for png is at most %1 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is a folder, not a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is larger than %1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory to read it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--kind &quot;%1&quot; is not a known kind (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--field takes NAME=VALUE, not &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a field of kind &quot;%2&quot; (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--field %1 takes %2, not &quot;%3&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is neither a saved code nor a payload: it has no &quot;payload&quot; or &quot;kind&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>standard input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not write to standard output: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set one field of --kind&apos;s record (repeatable).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Usage: velmora-cli COMMAND [INPUT] [OPTIONS]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Makes QR codes with the same core as the Velmora app.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INPUT is a saved code (.velmoracode), a bare payload JSON object, or - for</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>standard input; or, instead of INPUT, --kind KIND with --field NAME=VALUE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>options, for example:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kinds and their fields:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Correction levels: L (low), M (medium), Q (quartile), H (high).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit status: 0 done, 1 bad usage, 2 input unreadable or invalid,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 nothing to encode or the content does not fit, 4 output not written,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no command given (see velmora-cli --help)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a command (see velmora-cli --help)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>give either INPUT or --kind, not both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--field needs --kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 needs INPUT: a file, - for standard input, or --kind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the exact scanner text on stdout, no newline added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>missing DIR, the folder to write into</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not create the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>writes the nine sample codes as record files (DIR is created when missing)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>writes the six starter styles as record files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the app&apos;s library: list prints id, kind and name of each saved code, newest first, tab-separated; add-samples adds the nine samples to it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>library needs list or add-samples</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>library takes list or add-samples, not &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--correction takes L, M, Q or H, not &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>one line per row, &apos;1&apos; dark, &apos;0&apos; light, no quiet zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error correction level L, M, Q or H; default: the saved code&apos;s, else M.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>export needs --format %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--format takes %1, not &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>export needs --output FILE, or - for standard output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--output needs a file name, or - for standard output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not make the %1 at size %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>could not draw the code at size %1 to check it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>logo: %1 of %2 correctable codewords in the worst block</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>, and %n module(s) of the finder, timing or alignment patterns or the format or version information under it</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>could not draw the code at %1 pixels to check it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the styled code as a file; OUT may be - for standard output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where export writes the file; - for standard output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the file only when zxing-cpp and ZBar both read the code at the export size and far away; otherwise exit with status 5.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export formats:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read the code back to check it, so nothing was written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot load the QR readers: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--encoding needs the name of an encoding, such as windows-1252</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table&apos;s text encoding when it is not UTF-8, such as windows-1252.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TABLE.csv may be - for standard input or a pipe (at most 64 MiB).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too long, bad row, does not scan, not written, not started) and message; batch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>exits 5 when a row failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--dpi takes a number above 0 and at most %1, not &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--size %1 at %2 dpi is %3 pixels; the check draws at most %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--size for the check is at most %1 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>is a device, not a file; to read standard input, give -</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the code does not scan, so nothing was written: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>each scan-safety warning that fires, the logo&apos;s use of the error correction, and one line per reader; exit status 5 when a reader does not read the code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 done, but the result does not scan (check found a reader that does not</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  read it, export --verify writes nothing), or some rows of a batch failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Make QR codes for links, text, Wi-Fi and more.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Codes (.velmoracode) to open, styles (.velmorastyle) to add, or an image for the logo.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::ActionBar</name>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::CodeEditorView</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview and export</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::CodeListModel</name>
    <message>
        <source>%1, %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::CodePreview</name>
    <message>
        <source>QR code preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your code appears here</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::ColorField</name>
    <message>
        <source>%1 color</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::ColorPickerPopover</name>
    <message>
        <source>Saturation and brightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No color (transparent)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color picker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturation %1, brightness %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1°</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::ContentView</name>
    <message>
        <source>Deleted “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t export “%1”: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save changes to “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your changes are lost if you don&apos;t save them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A code without content can&apos;t be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t save “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” was changed on another device. Your version is saved beside it as “%2”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard changes to “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::DesktopFiles</name>
    <message>
        <source>Add the style “%1” to your presets?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” could not be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is larger than %1 MiB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a valid Velmora code (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a valid Velmora style (%1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there are no style presets here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is neither a Velmora code or style nor an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One file could not be opened:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files could not be opened:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One more file was not opened: at most %1 files are opened at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 more files were not opened: at most %2 files are opened at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the image is larger than 20 MB, the most a logo may have.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the image is %1 pixels, more than the %2 megapixels a logo may have.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reading the image (a progressive JPEG of %1 pixels) would take more than %2 MB of memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reading the image (a progressive JPEG of %1 pixels in %2 scans) would take too long.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::EncodedTextBlock</name>
    <message>
        <source>Exactly what a scanner reads out of this code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Encoded Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encoded text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::ExportBar</name>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 dpi</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t open “%1”: no application on this system opens it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t make “%1” to share.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t show “%1”: no application on this system opens folders.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Code</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::LibrarySidebar</name>
    <message>
        <source>Velmora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search codes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No saved codes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build a code on the right, then save it here to come back to later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check the spelling or try a new search.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 file in the library folder could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 files in the library folder could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Results for “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved codes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::MainWindow</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save to Library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add Sample Codes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find Codes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for &amp;Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Velmora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Velmora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;h3&gt;Velmora %1&lt;/h3&gt;&lt;p&gt;Make QR codes for links, text, Wi-Fi, contacts and more, styled your way.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::PayloadEditor</name>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter both coordinates as decimal numbers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encodes as %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SSID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Security</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hidden network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Job title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Postal address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name@example.com</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+1 555 0100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>38.8977</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-77.0365</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Label</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::ScanStatusLine</name>
    <message>
        <source>Checking…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::StyleEditor</name>
    <message>
        <source>%1 — %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 modules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Corners</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Foreground</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fade to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transparent background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Image…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace Image…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Padding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rounding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Higher correction survives more damage and bigger logos, but makes a denser code.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error correction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quiet zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose an Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logos up to %1 % fit what the error correction repairs.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::StyleManagerRow</name>
    <message>
        <source>Delete “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name of “%1”</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::StyleManagerSheet</name>
    <message>
        <source>Saved Styles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No saved styles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save a style from the inspector to reuse it on other codes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted “%1”</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::StylePresetRow</name>
    <message>
        <source>Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No saved styles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Current Style…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage Styles…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saves the current colors, shapes, logo and scanning settings. Reusing a name updates that style.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>velmora::UndoNotice</name>
    <message>
        <source>&amp;Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
