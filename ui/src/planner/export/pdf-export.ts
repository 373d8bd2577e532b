// The PDF export: the print view captured once as an image (scale 2), cut
// into A4 pages at section boundaries and written as JPEG pages. The capture
// and the PDF writer are loaded on first use only.
import { CONTENT_MM, PAGE_MM, pageSlices, sliceHeightFor, type Slice } from './page-slices';

export type ExportStep = { kind: 'loading' } | { kind: 'capturing' } | { kind: 'page'; page: number; pages: number };

/** Section starts of the view, layout pixels from its top (its direct children in order). */
function sectionStarts(view: HTMLElement): number[] {
  const top = view.getBoundingClientRect().top;
  return [...view.children].map((child) => child.getBoundingClientRect().top - top);
}

/** The rows of `image` for one slice, on white. */
function sliceCanvas(image: HTMLCanvasElement, slice: Slice, rowsPerPixel: number): HTMLCanvasElement {
  const from = Math.round(slice.start * rowsPerPixel);
  const rows = Math.max(1, Math.min(image.height - from, Math.round((slice.end - slice.start) * rowsPerPixel)));
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = rows;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no 2D canvas');
  context.fillStyle = '#ffffff';
  context.fillRect(0, 0, canvas.width, rows);
  context.drawImage(image, 0, from, image.width, rows, 0, 0, image.width, rows);
  return canvas;
}

/**
 * The PDF of the print view `view`, or null when there is none (no valid
 * result). Throws when the capture or the writer fails.
 */
export async function buildPlanPdf(view: HTMLElement | null, onStep: (step: ExportStep) => void = () => {}): Promise<Blob | null> {
  if (!view) return null;
  onStep({ kind: 'loading' });
  const [{ default: html2canvas }, { jsPDF }] = await Promise.all([import('html2canvas-pro'), import('jspdf')]);

  onStep({ kind: 'capturing' });
  view.classList.add('print-capturing');
  let image: HTMLCanvasElement;
  let width: number;
  let height: number;
  let starts: number[];
  try {
    const box = view.getBoundingClientRect();
    width = box.width;
    height = box.height;
    starts = sectionStarts(view);
    image = await html2canvas(view, {
      scale: 2,
      useCORS: true,
      backgroundColor: '#ffffff',
      logging: false,
      onclone: (_document, copy) => {
        // The copy lays out in normal flow, not behind the page.
        copy.style.position = 'static';
        copy.style.zIndex = 'auto';
      },
    });
  } finally {
    view.classList.remove('print-capturing');
  }
  if (!(width > 0) || !(height > 0) || image.width === 0 || image.height === 0) throw new Error('the print view has no size');

  const pdf = new jsPDF({ orientation: 'portrait', unit: 'mm', format: 'a4' });
  const slices = pageSlices(height, sliceHeightFor(width), starts);
  const rowsPerPixel = image.height / height;
  slices.forEach((slice, index) => {
    onStep({ kind: 'page', page: index + 1, pages: slices.length });
    if (index > 0) pdf.addPage('a4', 'portrait');
    const canvas = sliceCanvas(image, slice, rowsPerPixel);
    const placedHeight = (canvas.height / canvas.width) * CONTENT_MM.width;
    pdf.addImage(canvas, 'JPEG', PAGE_MM.margin, PAGE_MM.margin, CONTENT_MM.width, placedHeight, undefined, 'FAST');
  });
  return pdf.output('blob');
}
