// Hands a file to the browser (or the desktop window) as a download under
// `fileName`. Where it is stored is the browser's or the host's decision.
export function downloadFile(blob: Blob, fileName: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken its copy by the next turns of the event loop.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
