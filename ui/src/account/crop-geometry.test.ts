import { describe, expect, it } from 'vitest';
import { clampView, cropOf, dragView, initialView, zoomView, type Picture } from './crop-geometry';

const wide: Picture = { width: 300, height: 200 };
const tall: Picture = { width: 120, height: 400 };
const FRAME = 300;

describe('crop frame over a picture', () => {
  it.each([
    { name: 'wide picture, zoom 1: largest centred square', picture: wide, view: initialView(wide), crop: { x: 50, y: 0, width: 200, height: 200 } },
    { name: 'tall picture, zoom 1', picture: tall, view: initialView(tall), crop: { x: 0, y: 140, width: 120, height: 120 } },
    { name: 'zoom 2 halves the side around the centre', picture: wide, view: { ...initialView(wide), zoom: 2 }, crop: { x: 100, y: 50, width: 100, height: 100 } },
    { name: 'zoom 3 is the closest', picture: wide, view: { ...initialView(wide), zoom: 9 }, crop: { x: 117, y: 67, width: 67, height: 67 } },
    { name: 'zoom below 1 counts as 1', picture: wide, view: { ...initialView(wide), zoom: 0.2 }, crop: { x: 50, y: 0, width: 200, height: 200 } },
    { name: 'centre past the edge is pulled back', picture: wide, view: { centreX: 1000, centreY: -50, zoom: 2 }, crop: { x: 200, y: 0, width: 100, height: 100 } },
    { name: 'a NaN centre falls back to the middle', picture: wide, view: { centreX: NaN, centreY: NaN, zoom: NaN }, crop: { x: 50, y: 0, width: 200, height: 200 } },
    { name: 'one-pixel picture', picture: { width: 1, height: 1 }, view: initialView({ width: 1, height: 1 }), crop: { x: 0, y: 0, width: 1, height: 1 } },
  ])('$name', ({ picture, view, crop }) => {
    expect(cropOf(picture, view)).toEqual(crop);
  });

  it.each([
    // At zoom 1 a 200-pixel side fills the 300-pixel frame: 1.5 screen pixels per picture pixel.
    { name: 'dragging right shows more of the left', dx: 30, dy: 0, zoom: 1, crop: { x: 30, y: 0, width: 200, height: 200 } },
    { name: 'dragging cannot take the frame off the picture', dx: -900, dy: 900, zoom: 1, crop: { x: 100, y: 0, width: 200, height: 200 } },
    { name: 'zoomed in, the same drag moves less of the picture', dx: 30, dy: 30, zoom: 2, crop: { x: 90, y: 40, width: 100, height: 100 } },
  ])('$name', ({ dx, dy, zoom, crop }) => {
    const view = zoomView(wide, initialView(wide), zoom);
    expect(cropOf(wide, dragView(wide, view, dx, dy, FRAME))).toEqual(crop);
  });

  it('zooming out near an edge keeps the frame on the picture', () => {
    const close = dragView(wide, zoomView(wide, initialView(wide), 3), -1000, 0, FRAME);
    const back = zoomView(wide, close, 1);
    expect(back).toEqual(clampView(wide, back));
    expect(cropOf(wide, back)).toEqual({ x: 100, y: 0, width: 200, height: 200 });
  });
});
