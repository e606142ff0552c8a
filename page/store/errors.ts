/** A write the storage layer could not carry out; the caller shows its own translated message. */
export class StorageError extends Error {
  override readonly name = 'StorageError';
  constructor(
    message: string,
    readonly collections: readonly string[] = [],
    override readonly cause?: unknown,
  ) {
    super(message);
  }
}

export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  try {
    return JSON.stringify(error);
  } catch {
    return String(error);
  }
}
