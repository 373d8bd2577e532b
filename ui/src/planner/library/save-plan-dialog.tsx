import { useId, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Check, ChevronDown, Folder, Plus, X } from 'lucide-react';
import { Dialog } from '../../components/dialog';
import { useNeedsNetwork } from '../../components/needs-network';
import { Spinner } from '../../components/spinner';
import { useDismiss } from '../../lib/use-dismiss';
import { fieldClass } from '../../components/form-fields';
import { planCount, sameId } from './saved-plans';
import { useSavePlan, type SavePlanOptions, type SavePlanState } from './use-save-plan';

const errorClass = 'mt-1 text-sm text-red-600 dark:text-red-400';

/** "Save Dive Plan": a new plan, or an update of the plan that was loaded. */
export function SavePlanDialog(props: SavePlanOptions) {
  const { t } = useTranslation();
  const s = useSavePlan(props);
  const nameId = useId();
  const network = useNeedsNetwork('saving');
  return (
    <Dialog open={props.open} onClose={() => !s.saving && props.onClose()} title={t('divePlanner.savePlanModal.title')} dismissible={!s.saving}>
      <form
        className="space-y-5"
        onSubmit={(event) => {
          event.preventDefault();
          if (!network.offline) void s.submit();
        }}
      >
        <fieldset disabled={s.saving} className="space-y-5">
          {s.loaded && (
            <div role="group" aria-label={t('divePlanner.savePlanModal.saveMode')}>
              <p className="mb-2 text-sm font-medium">{t('divePlanner.savePlanModal.saveMode')}</p>
              <div className="grid grid-cols-2 gap-2">
                {(['update', 'new'] as const).map((mode) => (
                  <button
                    key={mode}
                    type="button"
                    aria-pressed={s.mode === mode}
                    onClick={() => s.setMode(mode)}
                    className={`rounded-xl border px-3 py-2 text-sm font-medium transition ${s.mode === mode ? 'border-cyan-500 bg-cyan-50 text-cyan-800 dark:bg-cyan-950/50 dark:text-cyan-200' : 'border-slate-300 hover:bg-slate-50 dark:border-slate-700 dark:hover:bg-slate-800'}`}
                  >
                    {t(mode === 'update' ? 'divePlanner.savePlanModal.updateExisting' : 'divePlanner.savePlanModal.saveAsNew')}
                  </button>
                ))}
              </div>
              {s.mode === 'update' && (
                <p className="mt-2 text-sm text-slate-600 dark:text-slate-300">
                  {t('divePlanner.savePlanModal.updateDescription', { name: props.doc.loadedPlanName ?? '' })}
                </p>
              )}
            </div>
          )}
          {s.mode === 'new' && (
            <div>
              <label htmlFor={nameId} className="mb-1 block text-sm font-medium">
                {t('divePlanner.savePlanModal.nameLabel')}
              </label>
              <input
                id={nameId}
                autoFocus
                className={fieldClass}
                value={s.name}
                placeholder={t('divePlanner.savePlanModal.namePlaceholder')}
                onChange={(event) => s.changeName(event.target.value)}
                aria-invalid={!!(s.nameError ?? s.saveError)}
              />
              {(s.nameError ?? s.saveError) && (
                <p role="alert" className={errorClass}>
                  {s.nameError ?? s.saveError}
                </p>
              )}
            </div>
          )}
          {s.mode === 'update' && s.saveError && (
            <p role="alert" className={errorClass}>
              {s.saveError}
            </p>
          )}
          <FolderField s={s} />
          <p className="text-sm text-slate-500 dark:text-slate-400">{t('divePlanner.savePlanModal.description')}</p>
        </fieldset>
        {network.reason}
        <div className="flex justify-end gap-3">
          <button type="button" className="btn-outline" onClick={props.onClose} disabled={s.saving}>
            {t('common.cancel')}
          </button>
          <button type="submit" className="btn-primary inline-flex items-center gap-2" disabled={!s.canSubmit} {...network.control}>
            {s.saving ? (
              <>
                <Spinner className="size-4" />
                {t('common.saving')}
              </>
            ) : (
              t(s.mode === 'update' ? 'divePlanner.savePlanModal.updateButton' : 'divePlanner.savePlanModal.saveButton')
            )}
          </button>
        </div>
      </form>
    </Dialog>
  );
}

function FolderField({ s }: { s: SavePlanState }) {
  const { t } = useTranslation();
  const labelId = useId();
  const valueId = useId();
  const root = useRef<HTMLDivElement>(null);
  useDismiss(s.folderListOpen, root, () => s.setFolderListOpen(false));
  const chosen = s.folders.find((folder) => sameId(folder.id, s.folderId));
  const label = `${t('divePlanner.savePlanModal.folderLabel')} (${t('common.optional')})`;

  if (s.creatingFolder) {
    return (
      <div>
        <p className="mb-1 text-sm font-medium">{label}</p>
        <div className="flex gap-2">
          <input
            autoFocus
            className={fieldClass}
            aria-label={t('divePlanner.savePlanModal.newFolderPlaceholder')}
            placeholder={t('divePlanner.savePlanModal.newFolderPlaceholder')}
            value={s.newFolderName}
            onChange={(event) => s.changeFolderName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') {
                event.preventDefault();
                void s.createFolder();
              }
            }}
          />
          <button
            type="button"
            className="icon-button"
            aria-label={t('divePlanner.savePlanModal.confirmFolder')}
            title={t('divePlanner.savePlanModal.confirmFolder')}
            disabled={s.folderBusy || s.newFolderName.trim() === ''}
            onClick={() => void s.createFolder()}
          >
            {s.folderBusy ? <Spinner className="size-4" /> : <Check className="size-5 text-emerald-600" aria-hidden />}
          </button>
          <button type="button" className="icon-button" aria-label={t('divePlanner.savePlanModal.cancelFolder')} title={t('divePlanner.savePlanModal.cancelFolder')} onClick={s.cancelFolder}>
            <X className="size-5" aria-hidden />
          </button>
        </div>
        {s.folderError && (
          <p role="alert" className={errorClass}>
            {s.folderError}
          </p>
        )}
      </div>
    );
  }

  return (
    <div>
      <p id={labelId} className="mb-1 text-sm font-medium">
        {label}
      </p>
      <div className="flex gap-2">
        <div ref={root} className="relative flex-1">
          <button
            type="button"
            aria-haspopup="listbox"
            aria-expanded={s.folderListOpen}
            aria-labelledby={`${labelId} ${valueId}`}
            onClick={() => s.setFolderListOpen(!s.folderListOpen)}
            className={`${fieldClass} flex items-center justify-between gap-2 text-left`}
          >
            <span id={valueId} className="flex min-w-0 items-center gap-2">
              {chosen && <Folder className="size-4 shrink-0 text-amber-500" aria-hidden />}
              <span className="truncate">{chosen ? chosen.name : t('divePlanner.savePlanModal.noFolder')}</span>
            </span>
            <ChevronDown className="size-4 shrink-0" aria-hidden />
          </button>
          {s.folderListOpen && (
            <ul role="listbox" aria-labelledby={labelId} className="absolute z-10 mt-1 max-h-48 w-full overflow-y-auto rounded-xl border border-slate-200 bg-white py-1 shadow-lg dark:border-slate-700 dark:bg-slate-800">
              <FolderOption selected={s.folderId === null} onChoose={() => s.chooseFolder(null)}>
                {t('divePlanner.savePlanModal.noFolder')}
              </FolderOption>
              {s.folders.map((folder) => (
                <FolderOption key={folder.id} selected={sameId(folder.id, s.folderId)} onChoose={() => s.chooseFolder(folder.id)}>
                  <Folder className="size-4 shrink-0 text-amber-500" aria-hidden />
                  <span className="flex-1 truncate">{folder.name}</span>
                  <span className="text-xs text-slate-500 dark:text-slate-400">{planCount(folder.plan_count ?? 0)}</span>
                </FolderOption>
              ))}
            </ul>
          )}
        </div>
        <button type="button" className="icon-button" title={t('divePlanner.savePlanModal.createFolder')} aria-label={t('divePlanner.savePlanModal.createFolder')} onClick={s.startFolder}>
          <Plus className="size-5" aria-hidden />
        </button>
      </div>
    </div>
  );
}

function FolderOption({ selected, onChoose, children }: { selected: boolean; onChoose: () => void; children: ReactNode }) {
  return (
    <li
      role="option"
      aria-selected={selected}
      tabIndex={0}
      onClick={onChoose}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onChoose();
        }
      }}
      className={`flex cursor-pointer items-center gap-2 px-3 py-2 text-sm hover:bg-slate-50 dark:hover:bg-slate-700 ${selected ? 'bg-cyan-50 font-medium dark:bg-cyan-950/40' : ''}`}
    >
      {children}
    </li>
  );
}
