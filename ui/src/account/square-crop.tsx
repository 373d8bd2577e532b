import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Dialog } from '../components/dialog';
import type { CropRect } from '../service/types';

// A simple square crop: the picture fitted into a frame, a square over it that
// the user drags, and a slider for the square's size. The result is the square
// in whole pixels of the decoded picture and a JPEG preview cut from it.

const FRAME_PX = 320;
const MIN_SHARE = 0.2;

export interface CropResult {
  crop: CropRect;
  /** JPEG (quality 0.95) of the cropped square, for the round preview. */
  preview: string;
}

/** Keeps a square of `side` inside a picture of `width` × `height`. */
export function clampSquare(x: number, y: number, side: number, width: number, height: number): CropRect {
  const s = Math.round(Math.min(side, width, height));
  return {
    x: Math.round(Math.min(Math.max(0, x), width - s)),
    y: Math.round(Math.min(Math.max(0, y), height - s)),
    width: s,
    height: s,
  };
}

interface Props {
  image: HTMLImageElement;
  onSave: (result: CropResult) => void;
  onCancel: () => void;
}

export function SquareCropDialog({ image, onSave, onCancel }: Props) {
  const { t } = useTranslation();
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  const scale = FRAME_PX / Math.max(width, height);
  const shortest = Math.min(width, height);
  const [share, setShare] = useState(1);
  const [rect, setRect] = useState(() => clampSquare((width - shortest) / 2, (height - shortest) / 2, shortest, width, height));
  const drag = useRef<{ startX: number; startY: number; rect: CropRect } | null>(null);

  useEffect(() => {
    // Resizing keeps the square's centre where it was.
    setRect((r) => {
      const side = shortest * share;
      return clampSquare(r.x + r.width / 2 - side / 2, r.y + r.height / 2 - side / 2, side, width, height);
    });
  }, [share, shortest, width, height]);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { startX: event.clientX, startY: event.clientY, rect };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d) return;
    const dx = (event.clientX - d.startX) / scale;
    const dy = (event.clientY - d.startY) / scale;
    setRect(clampSquare(d.rect.x + dx, d.rect.y + dy, d.rect.width, width, height));
  };
  const onPointerUp = () => {
    drag.current = null;
  };

  const save = () => {
    const canvas = document.createElement('canvas');
    const side = Math.min(rect.width, 512);
    canvas.width = side;
    canvas.height = side;
    canvas.getContext('2d')?.drawImage(image, rect.x, rect.y, rect.width, rect.height, 0, 0, side, side);
    onSave({ crop: rect, preview: canvas.toDataURL('image/jpeg', 0.95) });
  };

  return (
    <Dialog open onClose={onCancel} title={t('signup.crop_avatar')}>
      <p className="text-sm text-slate-600 dark:text-slate-300">{t('signup.adjust_crop')}</p>
      <div className="mt-4 flex justify-center">
        <div className="relative select-none overflow-hidden rounded-lg" style={{ width: width * scale, height: height * scale }}>
          <img src={image.src} alt="" draggable={false} className="size-full" />
          <div
            data-testid="crop-square"
            role="presentation"
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={onPointerUp}
            className="absolute cursor-move touch-none rounded-full border-2 border-white shadow-[0_0_0_9999px_rgba(15,23,42,0.55)]"
            style={{ left: rect.x * scale, top: rect.y * scale, width: rect.width * scale, height: rect.height * scale }}
          />
        </div>
      </div>
      <label className="mt-4 flex items-center gap-3 text-sm text-slate-700 dark:text-slate-200">
        {t('signup.zoom')}
        <input
          type="range"
          min={MIN_SHARE}
          max={1}
          step={0.01}
          value={share}
          onChange={(event) => setShare(Number(event.target.value))}
          className="flex-1 accent-cyan-500"
        />
      </label>
      <div className="mt-6 flex justify-end gap-3">
        <button type="button" className="btn-secondary" onClick={onCancel}>
          {t('signup.crop_cancel')}
        </button>
        <button type="button" className="btn-primary" onClick={save}>
          {t('signup.crop_save')}
        </button>
      </div>
    </Dialog>
  );
}
