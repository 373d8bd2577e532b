// The share link as a QR Code symbol (ISO/IEC 18004), encoded by the `qrcode`
// library: one segment in the most compact mode that holds the whole text,
// the smallest version at error-correction level M, and the level raised to
// Q or H when the data still fits that same version.
import QRCode, { type QRCodeErrorCorrectionLevel, type QRCodeSegment } from 'qrcode';

export interface QrMatrix {
  size: number;
  /** Row-major, 1 for a dark module. */
  modules: Uint8Array;
  version: number;
  level: 'M' | 'Q' | 'H';
}

const ALPHANUMERIC = /^[0-9A-Z $%*+\-./:]*$/;

/** The single segment of `text` in the most compact mode that can hold all of it. */
export function singleSegment(text: string): QRCodeSegment {
  if (/^[0-9]+$/.test(text)) return { data: text, mode: 'numeric' };
  if (ALPHANUMERIC.test(text)) return { data: text, mode: 'alphanumeric' };
  return { data: new TextEncoder().encode(text), mode: 'byte' };
}

function encode(text: string, level: QRCodeErrorCorrectionLevel, version?: number) {
  return QRCode.create([singleSegment(text)], { errorCorrectionLevel: level, ...(version ? { version } : {}) });
}

export function qrMatrix(text: string): QrMatrix {
  const medium = encode(text, 'M');
  for (const level of ['H', 'Q'] as const) {
    try {
      const raised = encode(text, level, medium.version);
      return { size: raised.modules.size, modules: raised.modules.data, version: raised.version, level };
    } catch {
      // The data does not fit this version at that level.
    }
  }
  return { size: medium.modules.size, modules: medium.modules.data, version: medium.version, level: 'M' };
}

/** One SVG path of every dark module, a unit square each, for a viewBox of `size`. */
export function qrPath(matrix: QrMatrix): string {
  const parts: string[] = [];
  for (let row = 0; row < matrix.size; row++) {
    for (let col = 0; col < matrix.size; col++) {
      if (matrix.modules[row * matrix.size + col]) parts.push(`M${col} ${row}h1v1h-1z`);
    }
  }
  return parts.join('');
}
