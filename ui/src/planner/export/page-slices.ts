// Cutting the captured print view into A4 pages. All lengths are layout
// pixels of the print view; a page holds `sliceHeight` of them.

export interface Slice {
  start: number;
  end: number;
}

/**
 * Pages of a view `height` tall. A page ends at the last section start inside
 * it, so a section is not split across pages unless it is taller than a page
 * on its own; a page with no section start inside is cut at its full height.
 */
export function pageSlices(height: number, sliceHeight: number, sectionStarts: readonly number[]): Slice[] {
  if (!(height > 0) || !(sliceHeight > 0)) return [];
  const starts = [...sectionStarts].filter(Number.isFinite).sort((a, b) => a - b);
  const slices: Slice[] = [];
  let position = 0;
  while (position < height) {
    const end = position + sliceHeight;
    if (end >= height) {
      slices.push({ start: position, end: height });
      break;
    }
    const inside = starts.filter((s) => s > position && s <= end);
    const cut = inside.length > 0 && inside[inside.length - 1] < end ? inside[inside.length - 1] : end;
    slices.push({ start: position, end: cut });
    position = cut;
  }
  return slices;
}

/** A4 portrait with 10 mm margins: the content box in millimetres. */
export const PAGE_MM = { width: 210, height: 297, margin: 10 } as const;
export const CONTENT_MM = { width: PAGE_MM.width - 2 * PAGE_MM.margin, height: PAGE_MM.height - 2 * PAGE_MM.margin } as const;

/** Layout pixels of the view that fill one page's content height. */
export const sliceHeightFor = (viewWidth: number) => (CONTENT_MM.height * viewWidth) / CONTENT_MM.width;
