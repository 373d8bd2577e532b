import { useMemo } from 'react';
import { qrMatrix, qrPath } from './qr-matrix';

/** The QR code of `text`: 200 × 200 px, black on white, in a white box whose padding is the quiet zone. */
export function QrCode({ text, label }: { text: string; label: string }) {
  const matrix = useMemo(() => qrMatrix(text), [text]);
  return (
    <div className="inline-block rounded-lg bg-white p-4" data-testid="share-qr-code">
      <svg
        role="img"
        aria-label={label}
        width={200}
        height={200}
        viewBox={`0 0 ${matrix.size} ${matrix.size}`}
        shapeRendering="crispEdges"
        data-version={matrix.version}
        data-level={matrix.level}
      >
        <rect width={matrix.size} height={matrix.size} fill="#FFFFFF" />
        <path d={qrPath(matrix)} fill="#000000" />
      </svg>
    </div>
  );
}
