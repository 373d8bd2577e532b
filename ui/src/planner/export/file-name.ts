// The PDF's file name: the dive name, else the loaded plan's name, with every
// character outside A–Z, a–z, 0–9, "-", "_" and space removed and spaces
// joined by "-". A name with nothing left (one written only in Cyrillic, say)
// falls back to "dive-plan", so the file never comes out as a bare ".pdf".
export const FALLBACK_FILE_NAME = 'dive-plan';

export function pdfFileName(planName: string, loadedPlanName: string | null): string {
  const chosen = planName || loadedPlanName || '';
  const cleaned = chosen
    .replace(/[^A-Za-z0-9_\- ]/g, '')
    .trim()
    .replace(/\s+/g, '-');
  return `${cleaned || FALLBACK_FILE_NAME}.pdf`;
}
