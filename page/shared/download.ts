// Hands a file made in the page to the web view as a download under the given name.
export function offerDownload(content: Blob, fileName: string): void {
  const url = URL.createObjectURL(content);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    // The web view reads the address after the click returns; free it once that turn is over.
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
}
