import { useRef, useState, type KeyboardEvent, type PointerEvent, type WheelEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Dialog } from '../components/dialog';
import type { CropRect } from '../service/types';
import { cropOf, displayScale, dragView, initialView, zoomView, ZOOM_MAX, ZOOM_MIN, ZOOM_STEP, type View } from './crop-geometry';

// The photo crop dialog of sign-up and the account settings: a round frame in
// the middle of a 384-pixel-high area, the picture dragged and zoomed beneath
// it. The frame covers a square of the picture; that square is the result.

const AREA_PX = 384;
const FRAME_PX = 320;
/** Screen pixels an arrow key moves the picture. */
const KEY_STEP_PX = 8;
/** Largest side of the preview cut from the picture. */
const PREVIEW_MAX_PX = 512;

export interface CropResult {
  crop: CropRect;
  /** JPEG (quality 0.95) of the covered square, for the round preview. */
  preview: string;
}

interface Props {
  image: HTMLImageElement;
  onSave: (result: CropResult) => void;
  onCancel: () => void;
}

export function CropDialog({ image, onSave, onCancel }: Props) {
  const { t } = useTranslation();
  const picture = { width: image.naturalWidth, height: image.naturalHeight };
  const [view, setView] = useState<View>(() => initialView(picture));
  const [ready, setReady] = useState(false);
  const drag = useRef<{ x: number; y: number } | null>(null);
  const scale = displayScale(picture, view.zoom, FRAME_PX);

  const move = (dx: number, dy: number) => setView((v) => dragView(picture, v, dx, dy, FRAME_PX));
  const zoomTo = (zoom: number) => setView((v) => zoomView(picture, v, Math.round(zoom * 10) / 10));

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { x: event.clientX, y: event.clientY };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const last = drag.current;
    if (!last) return;
    drag.current = { x: event.clientX, y: event.clientY };
    move(event.clientX - last.x, event.clientY - last.y);
  };
  const onPointerUp = () => {
    drag.current = null;
  };
  const onWheel = (event: WheelEvent<HTMLDivElement>) => zoomTo(view.zoom + (event.deltaY < 0 ? ZOOM_STEP : -ZOOM_STEP));
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const steps: Record<string, [number, number]> = {
      ArrowLeft: [KEY_STEP_PX, 0],
      ArrowRight: [-KEY_STEP_PX, 0],
      ArrowUp: [0, KEY_STEP_PX],
      ArrowDown: [0, -KEY_STEP_PX],
    };
    const step = steps[event.key];
    if (!step) return;
    event.preventDefault();
    move(step[0], step[1]);
  };

  const save = () => {
    const crop = cropOf(picture, view);
    const canvas = document.createElement('canvas');
    const side = Math.min(crop.width, PREVIEW_MAX_PX);
    canvas.width = side;
    canvas.height = side;
    canvas.getContext('2d')?.drawImage(image, crop.x, crop.y, crop.width, crop.height, 0, 0, side, side);
    onSave({ crop, preview: canvas.toDataURL('image/jpeg', 0.95) });
  };

  return (
    <Dialog open onClose={onCancel} title={t('signup.crop_avatar')}>
      <p className="text-sm text-slate-600 dark:text-slate-300">{t('signup.adjust_crop')}</p>
      <div
        data-testid="crop-area"
        role="group"
        aria-label={t('signup.adjust_crop')}
        tabIndex={0}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        onWheel={onWheel}
        onKeyDown={onKeyDown}
        className="relative mt-4 cursor-move touch-none select-none overflow-hidden rounded-xl bg-slate-900 focus-visible:outline-2 focus-visible:outline-cyan-400"
        style={{ height: AREA_PX }}
      >
        <img
          ref={(element) => {
            if (element?.complete && element.naturalWidth > 0) setReady(true);
          }}
          src={image.src}
          alt=""
          draggable={false}
          onLoad={() => setReady(true)}
          className="pointer-events-none absolute top-1/2 left-1/2 max-w-none"
          style={{
            width: picture.width * scale,
            height: picture.height * scale,
            transform: `translate(${-view.centreX * scale}px, ${-view.centreY * scale}px)`,
          }}
        />
        <div
          data-testid="crop-frame"
          aria-hidden
          className="pointer-events-none absolute top-1/2 left-1/2 -translate-x-1/2 -translate-y-1/2 rounded-full border-2 border-white shadow-[0_0_0_9999px_rgba(15,23,42,0.6)]"
          style={{ width: FRAME_PX, height: FRAME_PX }}
        />
      </div>
      <label className="mt-4 flex items-center gap-3 text-sm font-medium text-slate-700 dark:text-slate-200">
        {t('signup.zoom')}
        <input
          type="range"
          min={ZOOM_MIN}
          max={ZOOM_MAX}
          step={ZOOM_STEP}
          value={view.zoom}
          onChange={(event) => zoomTo(Number(event.target.value))}
          className="flex-1 accent-cyan-500"
        />
      </label>
      <div className="mt-6 flex justify-end gap-3">
        <button type="button" className="btn-secondary" onClick={onCancel}>
          {t('signup.crop_cancel')}
        </button>
        <button type="button" className="btn-primary" disabled={!ready} onClick={save}>
          {t('signup.crop_save')}
        </button>
      </div>
    </Dialog>
  );
}
