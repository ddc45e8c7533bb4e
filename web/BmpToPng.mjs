// Writes an uncompressed 24- or 32-bit BMP as a PNG of the same pixels, for the web player's
// start window: the same picture at a fraction of the bytes, so that it is on screen sooner on a
// first visit. Run at build time under node:
//   node BmpToPng.mjs IN.bmp OUT.png
import fs from 'node:fs';
import zlib from 'node:zlib';

function fail(message) {
  console.error('BmpToPng: ' + message);
  process.exit(1);
}

const [input, output] = process.argv.slice(2);
if (!input || !output) fail('usage: node BmpToPng.mjs IN.bmp OUT.png');
const bmp = fs.readFileSync(input);
if (bmp.length < 54 || bmp.toString('latin1', 0, 2) !== 'BM') fail(`${input}: not a BMP`);
const offset = bmp.readUInt32LE(10);
const width = bmp.readInt32LE(18);
const rawHeight = bmp.readInt32LE(22);
const bits = bmp.readUInt16LE(28);
const compression = bmp.readUInt32LE(30);
// BI_RGB, or BI_BITFIELDS with the usual 32-bit masks (then the fourth byte is unused too).
if ((bits !== 24 && bits !== 32) || (compression !== 0 && !(bits === 32 && compression === 3)))
  fail(`${input}: ${bits} bits a pixel, compression ${compression}: only uncompressed 24 and 32 bits are read`);
const height = Math.abs(rawHeight);
const stride = Math.ceil((width * bits) / 32) * 4;
if (width <= 0 || height === 0 || offset + stride * height > bmp.length) fail(`${input}: truncated or empty`);

// The rows top-down, each with the PNG filter that makes it smallest (least sum of bytes, the
// usual choice), red-green-blue.
const rowBytes = width * 3;
const rows = [];
for (let y = 0; y < height; ++y) {
  const src = offset + stride * (rawHeight > 0 ? height - 1 - y : y);
  const row = Buffer.alloc(rowBytes);
  for (let x = 0; x < width; ++x) {
    const p = src + x * (bits / 8);
    row[x * 3] = bmp[p + 2];
    row[x * 3 + 1] = bmp[p + 1];
    row[x * 3 + 2] = bmp[p];
  }
  rows.push(row);
}
const paeth = (a, b, c) => {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
};
const filtered = [];
rows.forEach((row, y) => {
  const up = y > 0 ? rows[y - 1] : Buffer.alloc(rowBytes);
  let best = null, bestSum = Infinity;
  for (let type = 0; type < 5; ++type) {
    const out = Buffer.alloc(rowBytes + 1);
    out[0] = type;
    let sum = 0;
    for (let i = 0; i < rowBytes; ++i) {
      const a = i >= 3 ? row[i - 3] : 0, b = up[i], c = i >= 3 ? up[i - 3] : 0;
      const pred = [0, a, b, (a + b) >> 1, paeth(a, b, c)][type];
      const v = (row[i] - pred) & 0xff;
      out[i + 1] = v;
      sum += v < 128 ? v : 256 - v;
    }
    if (sum < bestSum) { best = out; bestSum = sum; }
  }
  filtered.push(best);
});

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(width, 0);
ihdr.writeUInt32BE(height, 4);
ihdr[8] = 8;   // bits a channel
ihdr[9] = 2;   // truecolour
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr),
  chunk('IDAT', zlib.deflateSync(Buffer.concat(filtered), { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);
fs.writeFileSync(output, png);
