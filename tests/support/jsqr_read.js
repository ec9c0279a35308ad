// Reads many QR images with jsQR in one process. Argument: a manifest file
// with one "width height path" line per image, the image a raw RGBA file.
// Prints one line per image, in order: the payload bytes in hex, or "-".
'use strict';
const fs = require('fs');
const jsQR = require(process.env.VELMORA_JSQR_MODULE);

const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter((l) => l.length > 0);
const out = [];
for (const line of lines) {
  const [w, h, ...rest] = line.split(' ');
  const width = Number(w);
  const height = Number(h);
  const data = new Uint8ClampedArray(fs.readFileSync(rest.join(' ')));
  const code = jsQR(data, width, height, { inversionAttempts: 'dontInvert' });
  out.push(code ? Buffer.from(code.binaryData).toString('hex') : '-');
}
process.stdout.write(out.join('\n') + '\n');
