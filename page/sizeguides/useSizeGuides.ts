// The size-guide page's records: the templates and sizes of the active organization and the selected
// template's measurements, values, cell map and chosen sizes. Every storage failure is logged and leaves
// the page as it was.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useOrganization } from '../account/OrganizationProvider';
import { useTranslation } from '../i18n';
import { storageManager } from '../store/storage';
import { cellsAfterSave, matrixFailureMessage, saveMatrix } from './matrixSave';
import { useNumberProblems } from '../ui/NumberInput';
import { sizeGuideText } from './sizeGuideTexts';
import {
  cellKey, cellMapOf, inDefinedOrder, normaliseTemplate, presetMeasurements, readChosenSizes, sameId, writeChosenSizes,
  type CellMap, type GuideRecord, type GuideTemplate,
} from './sizeGuideRecords';

type Id = number | string;
const SAVED_BANNER_MS = 3000;
const list = (answer: unknown): GuideRecord[] => (Array.isArray(answer) ? (answer as GuideRecord[]) : []);
const adapter = () => storageManager.getAdapter();

export interface TemplateDetails {
  measurements: GuideRecord[];
  values: GuideRecord[];
}

export function useSizeGuides() {
  const { activeOrganization } = useOrganization();
  const { t, locale } = useTranslation();
  const organizationId = activeOrganization?.id as Id | undefined;
  const [templates, setTemplates] = useState<GuideTemplate[]>([]);
  const [sizes, setSizes] = useState<GuideRecord[]>([]);
  const [loading, setLoading] = useState(true);
  const [selected, setSelected] = useState<GuideTemplate | null>(null);
  const [details, setDetails] = useState<TemplateDetails>({ measurements: [], values: [] });
  const [cells, setCells] = useState<CellMap>({});
  const [chosenSizes, setChosenSizes] = useState<Id[]>([]);
  const [savingMatrix, setSavingMatrix] = useState(false);
  // Cells whose text is refused hold the save: the last readable value must not go out in its place.
  const cellNumbers = useNumberProblems();
  const [savedBanner, setSavedBanner] = useState(false);
  const [matrixError, setMatrixError] = useState<string | null>(null);
  const bannerTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const selectedRef = useRef<GuideTemplate | null>(null);
  selectedRef.current = selected;
  // A language switch renames untitled templates on the next load; it does not reload and lose typed cells.
  const untitled = useRef('');
  untitled.current = t('sizeguides.untitledTemplate');
  useEffect(() => () => clearTimeout(bannerTimer.current), []);

  const selectTemplate = useCallback(async (template: GuideTemplate) => {
    setSelected(template);
    setMatrixError(null);
    try {
      const [measurements, values] = await Promise.all([
        adapter().getSizeGuideMeasurements(template.id),
        adapter().getSizeGuideValues(template.id),
      ]);
      const stored = list(values);
      setDetails({ measurements: inDefinedOrder(list(measurements)), values: stored });
      setCells(cellMapOf(stored));
      setChosenSizes(readChosenSizes(template.id, stored));
    } catch (error) {
      console.error('[SizeGuidesView] Error loading template details:', error);
    }
  }, []);

  const load = useCallback(
    async (select?: Id) => {
      setLoading(true);
      try {
        const [found, orgSizes] = await Promise.all([
          adapter().getSizeGuideTemplates({ organization_id: organizationId }),
          adapter().getSizes({ organization_id: organizationId }),
        ]);
        const normalised = list(found).map((r) => normaliseTemplate(r, untitled.current));
        setTemplates(normalised);
        setSizes(list(orgSizes));
        const current = selectedRef.current;
        const wanted = select !== undefined ? normalised.find((x) => sameId(x.id, select)) : undefined;
        if (wanted) await selectTemplate(wanted);
        else if (normalised.length > 0 && (!current || !normalised.some((x) => sameId(x.id, current.id)))) {
          await selectTemplate(normalised[0]);
        }
      } catch (error) {
        console.error('[SizeGuidesView] Error loading data:', error);
      } finally {
        setLoading(false);
      }
    },
    [organizationId, selectTemplate],
  );

  useEffect(() => {
    setSelected(null);
    selectedRef.current = null;
    void load();
  }, [load]);

  const saveTemplate = async (form: GuideRecord, editingId?: Id): Promise<boolean> => {
    try {
      const record: GuideRecord = { ...form, organization_id: organizationId };
      if (editingId !== undefined) record.id = editingId;
      const saved = await adapter().saveSizeGuideTemplate(record);
      if (editingId === undefined) {
        for (const measurement of presetMeasurements(String(form.type), saved.id as Id, locale)) {
          await adapter().saveSizeGuideMeasurement(measurement);
        }
      }
      await load(saved.id as Id);
      return true;
    } catch (error) {
      console.error('[SizeGuidesView] Error saving template:', error);
      return false;
    }
  };

  const deleteTemplate = async (id: Id) => {
    try {
      await adapter().deleteSizeGuideTemplate(id);
      if (selectedRef.current && sameId(selectedRef.current.id, id)) {
        setSelected(null);
        selectedRef.current = null;
      }
      await load();
    } catch (error) {
      console.error('[SizeGuidesView] Error deleting template:', error);
    }
  };

  const saveMeasurement = async (record: GuideRecord): Promise<boolean> => {
    const template = selectedRef.current;
    if (!template) return false;
    try {
      await adapter().saveSizeGuideMeasurement({ ...record, template_id: template.id, status: 'active' });
      await selectTemplate(template);
      return true;
    } catch (error) {
      console.error('[SizeGuidesView] Error saving measurement:', error);
      return false;
    }
  };

  const deleteMeasurement = async (id: Id) => {
    const template = selectedRef.current;
    try {
      await adapter().deleteSizeGuideMeasurement(id);
      if (template) await selectTemplate(template);
    } catch (error) {
      console.error('[SizeGuidesView] Error deleting measurement:', error);
    }
  };

  const editCell = (sizeId: Id, measurementId: Id, value: string) => {
    const key = cellKey(sizeId, measurementId);
    setCells((current) => ({ ...current, [key]: { ...current[key], value } }));
  };

  const saveCells = async () => {
    const template = selectedRef.current;
    if (!template) return;
    if (cellNumbers.anyRefused) {
      setSavedBanner(false);
      setMatrixError(sizeGuideText('matrixNumberRefused', locale));
      return;
    }
    setSavingMatrix(true);
    setSavedBanner(false);
    setMatrixError(null);
    try {
      const result = await saveMatrix((record) => adapter().saveSizeGuideValue(record), template.id, cells);
      const failure = matrixFailureMessage(result, locale);
      if (failure) {
        // What did land keeps its record id; what did not stays typed in for another try.
        setCells((current) => cellsAfterSave(current, result));
        setMatrixError(failure);
        return;
      }
      setSavedBanner(true);
      clearTimeout(bannerTimer.current);
      bannerTimer.current = setTimeout(() => setSavedBanner(false), SAVED_BANNER_MS);
      await selectTemplate(template);
    } finally {
      setSavingMatrix(false);
    }
  };

  const chooseSizes = (next: Id[]) => {
    const template = selectedRef.current;
    if (!template) return;
    setChosenSizes(next);
    writeChosenSizes(template.id, next);
  };

  const copyTemplate = async (template: GuideTemplate, nameSuffix: string): Promise<boolean> => {
    try {
      const [measurements, values] = await Promise.all([
        adapter().getSizeGuideMeasurements(template.id),
        adapter().getSizeGuideValues(template.id),
      ]);
      const { id: _old, date_created: _created, title: _title, template_type: _type, ...fields } = template;
      const copy = await adapter().saveSizeGuideTemplate({ ...fields, name: template.name + nameSuffix, organization_id: organizationId });
      const newId = copy.id as Id;
      const measurementIds = new Map<string, Id>();
      for (const m of inDefinedOrder(list(measurements))) {
        const { id, date_created: _at, ...rest } = m;
        const saved = await adapter().saveSizeGuideMeasurement({ ...rest, template_id: newId, status: 'active' });
        measurementIds.set(String(id), saved.id as Id);
      }
      for (const v of list(values)) {
        const measurementId = measurementIds.get(String(v.measurement_id));
        if (measurementId === undefined) continue;
        await adapter().saveSizeGuideValue({ template_id: newId, size_id: v.size_id, measurement_id: measurementId, value: v.value ?? v.value_exact });
      }
      writeChosenSizes(newId, readChosenSizes(template.id, list(values)));
      await load(newId);
      return true;
    } catch (error) {
      console.error('[SizeGuidesView] Error copying template:', error);
      await load();
      return false;
    }
  };

  return {
    watchCell: cellNumbers.watch,
    templates, sizes, loading, selected, details, cells, chosenSizes, savingMatrix, savedBanner, matrixError,
    selectTemplate, saveTemplate, deleteTemplate, saveMeasurement, deleteMeasurement, editCell, saveCells,
    chooseSizes, copyTemplate,
  };
}

export type SizeGuidesState = ReturnType<typeof useSizeGuides>;
