import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import type { DivePlanResult } from '../../engine';
import { createDivePlan, createPlanFolder, updateDivePlan } from '../../service/data';
import { serviceErrorKey, serviceErrorText } from '../../service/errors';
import type { PlanDocument } from '../plan-document';
import { buildStoredPlan, type PlanId } from './stored-plan-form';
import { fetchPlansAndFolders, folderNameError, planNameError, type PlanFolder, type PlanSummary } from './saved-plans';

// The save dialog's state: reset at every opening, one save at a time.

/** The stored plan's identity as the service answered it. */
export interface SavedPlanIdentity {
  id: PlanId;
  name: string;
  folderId: PlanId | null;
}

export type SaveMode = 'new' | 'update';

/** A failed call's text; a code the interface does not know reads "An error occurred". */
export function saveErrorText(error: unknown, t: TFunction): string {
  return serviceErrorKey(error) === 'errors.unknown_error' ? t('errors.unknown') : serviceErrorText(error, t);
}

function identityFrom(answer: unknown, fallback: SavedPlanIdentity): SavedPlanIdentity {
  const a = (answer ?? {}) as { id?: unknown; name?: unknown; folder_id?: unknown };
  const id = typeof a.id === 'number' || typeof a.id === 'string' ? a.id : fallback.id;
  const folder = a.folder_id;
  return {
    id,
    name: typeof a.name === 'string' ? a.name : fallback.name,
    folderId: typeof folder === 'number' || typeof folder === 'string' ? folder : folder === null ? null : fallback.folderId,
  };
}

export function hasLoadedPlan(doc: PlanDocument): boolean {
  return doc.loadedPlanId !== null && doc.loadedPlanName !== null;
}

export interface SavePlanOptions {
  open: boolean;
  doc: PlanDocument;
  result: DivePlanResult | null;
  token: string | null;
  onSaved: (identity: SavedPlanIdentity) => void;
  onClose: () => void;
}

export function useSavePlan({ open, doc, result, token, onSaved, onClose }: SavePlanOptions) {
  const { t } = useTranslation();
  const loaded = hasLoadedPlan(doc);
  const [mode, setMode] = useState<SaveMode>('new');
  const [name, setName] = useState('');
  const [nameError, setNameError] = useState<string | null>(null);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  // Reset at every opening, and fetch the names and folders afresh.
  const docRef = useRef(doc);
  docRef.current = doc;
  const lists = useSavedLists(open, token);
  const folder = useFolderChoice(open, token, docRef, lists);
  const plans = lists.plans;
  useEffect(() => {
    if (!open) return;
    setMode(hasLoadedPlan(docRef.current) ? 'update' : 'new');
    setName('');
    setNameError(null);
    setSaveError(null);
    setSaving(false);
  }, [open, token]);

  const changeName = (text: string) => {
    setName(text);
    setNameError(null);
  };

  const folderId = folder.folderId;
  const submit = useCallback(async () => {
    if (saving || !token) return;
    const update = mode === 'update' && loaded && doc.loadedPlanId !== null;
    if (!update) {
      const problem = planNameError(name, plans);
      if (problem) return setNameError(t(problem));
    }
    const stored = buildStoredPlan(doc, result, update ? { kind: 'update', folderId } : { kind: 'new', name, folderId });
    if (!stored) return;
    setSaving(true);
    setSaveError(null);
    try {
      const fallback = { id: doc.loadedPlanId ?? '', name: String(stored.name), folderId };
      const answer = update && doc.loadedPlanId !== null ? await updateDivePlan(token, doc.loadedPlanId, stored) : await createDivePlan(token, stored);
      onSaved(identityFrom(answer, fallback));
      setSaving(false);
      onClose();
    } catch (error) {
      setSaving(false);
      setSaveError(saveErrorText(error, t));
    }
  }, [saving, token, mode, loaded, doc, name, plans, result, folderId, onSaved, onClose, t]);

  return {
    loaded,
    mode,
    setMode: (next: SaveMode) => {
      setMode(next);
      setNameError(null);
    },
    name,
    changeName,
    nameError,
    saveError,
    saving,
    ...folder,
    submit,
    canSubmit: !saving && (mode === 'update' || name.trim() !== ''),
  };
}

/** The stored plans' names and the folders, fetched afresh at every opening. */
function useSavedLists(open: boolean, token: string | null) {
  const [plans, setPlans] = useState<PlanSummary[]>([]);
  const [folders, setFolders] = useState<PlanFolder[]>([]);
  useEffect(() => {
    if (!open || !token) return;
    let current = true;
    fetchPlansAndFolders(token).then(
      (lists) => {
        if (!current) return;
        setPlans(lists.plans);
        setFolders(lists.folders);
      },
      (error: unknown) => console.error('Failed to load saved plans:', error),
    );
    return () => {
      current = false;
    };
  }, [open, token]);
  return { plans, folders, setFolders };
}

type SavedLists = ReturnType<typeof useSavedLists>;

/** The folder a plan is saved into: the list, the one chosen (the loaded plan's at
 *  every opening), and a new folder made on the spot. */
function useFolderChoice(open: boolean, token: string | null, docRef: RefObject<PlanDocument>, { folders, setFolders }: SavedLists) {
  const { t } = useTranslation();
  const [folderId, setFolderId] = useState<PlanId | null>(null);
  const [folderListOpen, setFolderListOpen] = useState(false);
  const [creatingFolder, setCreatingFolder] = useState(false);
  const [newFolderName, setNewFolderName] = useState('');
  const [folderError, setFolderError] = useState<string | null>(null);
  const [folderBusy, setFolderBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    const d = docRef.current;
    setFolderId(hasLoadedPlan(d) ? d.loadedPlanFolderId : null);
    setFolderListOpen(false);
    setCreatingFolder(false);
    setNewFolderName('');
    setFolderError(null);
  }, [open, token, docRef]);

  const createFolder = useCallback(async () => {
    if (folderBusy || !token) return;
    const problem = folderNameError(newFolderName, folders);
    if (problem) return setFolderError(t(problem));
    setFolderBusy(true);
    try {
      const folder = (await createPlanFolder(token, newFolderName.trim())) as unknown as PlanFolder;
      setFolders((list) => [...list, { plan_count: 0, ...folder }]);
      setFolderId(folder.id);
      setCreatingFolder(false);
      setNewFolderName('');
      setFolderError(null);
    } catch (error) {
      setFolderError(saveErrorText(error, t));
    } finally {
      setFolderBusy(false);
    }
  }, [folderBusy, token, newFolderName, folders, setFolders, t]);

  return {
    folders,
    folderId,
    chooseFolder: (id: PlanId | null) => {
      setFolderId(id);
      setFolderListOpen(false);
    },
    folderListOpen,
    setFolderListOpen,
    creatingFolder,
    startFolder: () => {
      setCreatingFolder(true);
      setFolderListOpen(false);
    },
    cancelFolder: () => {
      setCreatingFolder(false);
      setNewFolderName('');
      setFolderError(null);
    },
    newFolderName,
    changeFolderName: (text: string) => {
      setNewFolderName(text);
      setFolderError(null);
    },
    folderError,
    folderBusy,
    createFolder,
  };
}

export type SavePlanState = ReturnType<typeof useSavePlan>;
