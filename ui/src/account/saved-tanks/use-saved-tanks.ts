import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { notify } from '../../components/notifications';
import {
  createSavedTank,
  createTankFolder,
  deleteSavedTank,
  deleteTankFolder,
  listSavedTanks,
  listTankFolders,
  renameTankFolder,
  updateSavedTank,
} from '../../service/data';
import type { SavedTank, SavedTankFields, TankFolder } from '../../service/types';
import { useSession } from '../../state/session-context';

export type PendingDelete = { kind: 'tank' | 'folder'; id: number; name: string };

/**
 * The saved-tank library: both lists come only from the service, and every
 * change is sent at once and followed by a full reload.
 */
export function useSavedTanks() {
  const { t } = useTranslation();
  const { token } = useSession();
  const [tanks, setTanks] = useState<SavedTank[]>([]);
  const [folders, setFolders] = useState<TankFolder[]>([]);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);

  const reload = useCallback(async () => {
    if (!token) {
      setLoading(false);
      return;
    }
    setLoading(true);
    setLoadError(null);
    try {
      const [nextTanks, nextFolders] = await Promise.all([
        listSavedTanks<SavedTank[]>(token),
        listTankFolders<TankFolder[]>(token),
      ]);
      setTanks(nextTanks);
      setFolders(nextFolders);
    } catch (failure) {
      console.error('Failed to load saved tanks:', failure);
      setLoadError(failure instanceof Error ? failure.message : String(failure));
    }
    setLoading(false);
  }, [token]);

  useEffect(() => {
    void reload();
  }, [reload]);

  /** Runs one change; success reloads and tells, failure only tells. Returns whether it worked. */
  const change = async (run: (token: string) => Promise<unknown>, done: string, failed: string, log?: string) => {
    if (!token) return false;
    try {
      await run(token);
    } catch (failure) {
      if (log) console.error(log, failure);
      notify.error(failed);
      return false;
    }
    await reload();
    notify.success(done);
    return true;
  };

  return {
    tanks,
    folders,
    loading,
    loadError,
    /** Throws on failure so the form can show the error and stay open. */
    saveTank: async (fields: SavedTankFields, id?: number) => {
      if (!token) return;
      if (id === undefined) await createSavedTank(token, fields);
      else await updateSavedTank(token, id, fields);
      notify.success(t(id === undefined ? 'dashboard.tankCreated' : 'dashboard.tankUpdated'));
      await reload();
    },
    moveTank: (tank: SavedTank, folderId: number | null) =>
      tank.folder_id === folderId
        ? Promise.resolve(false)
        : change((tk) => updateSavedTank(tk, tank.id, { folder_id: folderId }), t('dashboard.tankMoved'), t('dashboard.tankMoveError')),
    createFolder: (name: string) =>
      change((tk) => createTankFolder(tk, name.trim()), t('dashboard.folderCreated'), t('dashboard.folderCreateError')),
    renameFolder: (id: number, name: string) =>
      change((tk) => renameTankFolder(tk, id, name.trim()), t('dashboard.folderUpdated'), t('dashboard.folderUpdateError')),
    remove: ({ kind, id }: PendingDelete) =>
      kind === 'tank'
        ? change((tk) => deleteSavedTank(tk, id), t('dashboard.tankDeleted'), t('dashboard.tankDeleteError'))
        : change((tk) => deleteTankFolder(tk, id), t('dashboard.folderDeleted'), t('dashboard.folderDeleteError')),
  };
}

export type SavedTanksState = ReturnType<typeof useSavedTanks>;
