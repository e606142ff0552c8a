// Saving the matrix of a template: every filled cell is saved at once; what did not land stays in the
// chart and is reported, never counted as saved.
import { idsOfKey, type CellMap, type GuideRecord } from './sizeGuideRecords';
import { sizeGuideText } from './sizeGuideTexts';

type Id = number | string;
export type SaveValue = (record: GuideRecord) => Promise<GuideRecord>;

export interface MatrixSaveResult {
  total: number;
  /** Cell key → id of the stored record, for every cell that was stored. */
  stored: Record<string, Id | undefined>;
  failed: string[];
}

export async function saveMatrix(save: SaveValue, templateId: Id, cells: CellMap): Promise<MatrixSaveResult> {
  const entries = Object.entries(cells).filter(([, cell]) => cell.value.trim() !== '');
  const results = await Promise.allSettled(
    entries.map(([key, cell]) => {
      const value = Number(cell.value);
      if (!Number.isFinite(value)) return Promise.reject(new Error(`Not a number: ${cell.value}`));
      const { sizeId, measurementId } = idsOfKey(key);
      const record: GuideRecord = { template_id: templateId, size_id: sizeId, measurement_id: measurementId, value };
      if (cell.id !== undefined && cell.id !== null) record.id = cell.id;
      return save(record);
    }),
  );
  const outcome: MatrixSaveResult = { total: entries.length, stored: {}, failed: [] };
  results.forEach((result, i) => {
    const [key, cell] = entries[i];
    if (result.status === 'fulfilled') outcome.stored[key] = (result.value?.id as Id | undefined) ?? cell.id;
    else {
      outcome.failed.push(key);
      console.error('[SizeGuidesView] Error saving size guide matrix:', result.reason);
    }
  });
  return outcome;
}

/** The message for a save that did not store every value; null when all were stored. */
export function matrixFailureMessage(result: MatrixSaveResult, locale: string): string | null {
  if (result.failed.length === 0) return null;
  const saved = result.total - result.failed.length;
  if (saved === 0) return sizeGuideText('matrixNotSaved', locale);
  return sizeGuideText('matrixPartlySaved', locale, { saved, total: result.total, failed: result.failed.length });
}

/** The cell map after a save: stored cells learn their record id; failed cells keep their text. */
export function cellsAfterSave(cells: CellMap, result: MatrixSaveResult): CellMap {
  const next: CellMap = { ...cells };
  for (const [key, id] of Object.entries(result.stored)) next[key] = { ...next[key], id };
  return next;
}
