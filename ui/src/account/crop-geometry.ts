import type { CropRect } from '../service/types';

// The crop dialog's geometry. The frame is a fixed circle in the middle of the
// viewing area; the picture moves and zooms underneath it. What the frame
// covers is a square of the picture (the circle is drawn inside that square),
// and that square, in whole pixels of the decoded picture, is what is sent.

export const ZOOM_MIN = 1;
export const ZOOM_MAX = 3;
export const ZOOM_STEP = 0.1;

export interface Picture {
  /** Decoded size in pixels. */
  width: number;
  height: number;
}

/** Where the frame sits over the picture: its centre in picture pixels, and the zoom. */
export interface View {
  centreX: number;
  centreY: number;
  zoom: number;
}

export const clampZoom = (zoom: number) => (Number.isFinite(zoom) ? Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom)) : ZOOM_MIN);

/** Side of the covered square in picture pixels: the shorter side at zoom 1, a third of it at zoom 3. */
export const coveredSide = (picture: Picture, zoom: number) => Math.min(picture.width, picture.height) / clampZoom(zoom);

/** Screen pixels per picture pixel when the frame is `framePx` wide. */
export const displayScale = (picture: Picture, zoom: number, framePx: number) => framePx / coveredSide(picture, zoom);

/** At zoom 1 the frame covers the largest centred square. */
export const initialView = (picture: Picture): View => ({ centreX: picture.width / 2, centreY: picture.height / 2, zoom: 1 });

/** Keeps the frame wholly over the picture. */
export function clampView(picture: Picture, view: View): View {
  const zoom = clampZoom(view.zoom);
  const half = coveredSide(picture, zoom) / 2;
  const keep = (value: number, size: number) => (Number.isFinite(value) ? Math.min(size - half, Math.max(half, value)) : size / 2);
  return { zoom, centreX: keep(view.centreX, picture.width), centreY: keep(view.centreY, picture.height) };
}

/** Dragging the picture by (dx, dy) screen pixels moves the frame the other way over it. */
export function dragView(picture: Picture, view: View, dx: number, dy: number, framePx: number): View {
  const scale = displayScale(picture, view.zoom, framePx);
  return clampView(picture, { ...view, centreX: view.centreX - dx / scale, centreY: view.centreY - dy / scale });
}

/** A new zoom keeps the point under the frame's centre where it is. */
export const zoomView = (picture: Picture, view: View, zoom: number): View => clampView(picture, { ...view, zoom });

/** The covered square in whole pixels, never reaching past the picture. */
export function cropOf(picture: Picture, view: View): CropRect {
  const v = clampView(picture, view);
  const side = Math.max(1, Math.min(Math.round(coveredSide(picture, v.zoom)), picture.width, picture.height));
  const place = (centre: number, size: number) => Math.min(size - side, Math.max(0, Math.round(centre - side / 2)));
  return { x: place(v.centreX, picture.width), y: place(v.centreY, picture.height), width: side, height: side };
}
