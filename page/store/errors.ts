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

/**
 * A write of several requests whose first ones landed and a later one did not: the missing step waits
 * in the change queue, and the caller learns the save is incomplete (the stored record is attached).
 */
export class IncompleteSaveError extends Error {
  override readonly name = 'IncompleteSaveError';
  constructor(
    message: string,
    readonly record: Record<string, unknown>,
    override readonly cause?: unknown,
  ) {
    super(message);
  }
}

/** A delete refused because other records still refer to the record; the message says how many. */
export class RecordInUseError extends StorageError {
  constructor(
    readonly collection: string,
    readonly id: unknown,
    /** The collection whose records refer to it, and how many of them do. */
    readonly usedBy: string,
    readonly count: number,
  ) {
    super(`Cannot delete ${collection} ${String(id)}: ${count} ${usedBy} refer to it`, [collection]);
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
