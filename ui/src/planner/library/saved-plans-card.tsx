import { useCallback, useEffect, useId, useRef, useState, type DragEvent, type KeyboardEvent, type ReactNode, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { ChevronRight, FileText, Folder, FolderOpen, FolderPlus, GripVertical, MoreVertical } from 'lucide-react';
import { Dialog } from '../../components/dialog';
import { useNeedsNetwork } from '../../components/needs-network';
import { Spinner } from '../../components/spinner';
import { groupPlans, sameId, summaryNumbers, type PlanFolder, type PlanSummary } from './saved-plans';
import { dropMoves, useSavedPlansCard, type DropTarget, type PendingDelete } from './use-saved-plans-card';
import type { PlanId } from './stored-plan-form';
import { useMeasurement } from '../../state/measurement-context';
import { depthUnitFor } from '../results/result-format';

const PLAN_MIME = 'application/x-halvora-plan';
const MENU_WIDTH = 144;
const MENU_GAP = 4;

/** The dashboard's "Saved Dive Plans": folders and plans, moved by dragging. */
export function SavedPlansCard() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const card = useSavedPlansCard();
  const titleId = useId();
  const network = useNeedsNetwork('saving');
  const [creating, setCreating] = useState(false);
  const [expanded, setExpanded] = useState<Set<string>>(new Set());
  const [renaming, setRenaming] = useState<PlanId | null>(null);
  const [pending, setPending] = useState<PendingDelete | null>(null);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [dragged, setDragged] = useState<PlanSummary | null>(null);

  const openPlan = (plan: PlanSummary) => navigate(`/dive-planner?loadPlan=${encodeURIComponent(String(plan.id))}`);
  const { groups, unfiled } = groupPlans(card.plans, card.folders);
  const toggle = (id: PlanId) =>
    setExpanded((set) => {
      const next = new Set(set);
      if (!next.delete(String(id))) next.add(String(id));
      return next;
    });
  const drop = (target: DropTarget) => {
    if (dragged && !network.offline) void card.move(dragged, target);
    setDragged(null);
  };
  const dragProps = { dragged, setDragged, drop, offline: network.offline };
  const empty = card.plans.length === 0 && card.folders.length === 0;

  return (
    <section aria-labelledby={titleId} className="card p-5 sm:p-6">
      <div className="mb-4 flex items-start justify-between gap-3">
        <div>
          <h2 id={titleId} className="text-lg font-semibold text-slate-900 dark:text-white">
            {t('dashboard.savedPlans')}
          </h2>
          <p className="text-sm text-slate-500 dark:text-slate-400">{t('dashboard.savedPlansSubtitle')}</p>
        </div>
        <button type="button" className="icon-button" title={t('dashboard.createFolder')} aria-label={t('dashboard.createFolder')} {...network.control} onClick={() => setCreating(true)}>
          <FolderPlus className="size-5" aria-hidden />
        </button>
      </div>
      {network.reason && <div className="mb-3">{network.reason}</div>}
      {creating && !network.offline && (
        <NameRow
          label={t('dashboard.folderName')}
          initial=""
          submitLabel={t('common.create')}
          onSubmit={async (name) => (await card.createFolder(name)) && setCreating(false)}
          onCancel={() => setCreating(false)}
        />
      )}
      <div className="max-h-80 overflow-y-auto" onScroll={() => setMenu(null)}>
        {card.loading ? (
          <div className="flex justify-center p-6" role="status" aria-label={t('common.loading')}>
            <Spinner className="size-6" />
          </div>
        ) : card.loadError ? (
          <p role="alert" className="p-3 text-sm text-red-600 dark:text-red-400">
            {card.loadError}
          </p>
        ) : empty ? (
          <div className="flex flex-col items-center gap-2 py-8 text-center">
            <FileText className="size-10 text-slate-300 dark:text-slate-600" aria-hidden />
            <p className="text-sm text-slate-500 dark:text-slate-400">{t('dashboard.noSavedPlans')}</p>
            <button type="button" className="text-sm font-medium text-cyan-700 hover:underline dark:text-cyan-400" onClick={() => navigate('/dive-planner')}>
              {t('dashboard.createFirstPlan')}
            </button>
          </div>
        ) : (
          <div className="space-y-1">
            {groups.map(({ folder, plans }) =>
              sameId(renaming, folder.id) ? (
                <NameRow
                  key={folder.id}
                  label={t('dashboard.folderName')}
                  initial={folder.name}
                  submitLabel={t('common.save')}
                  onSubmit={async (name) => (await card.renameFolder(folder.id, name)) && setRenaming(null)}
                  onCancel={() => setRenaming(null)}
                />
              ) : (
                <FolderRow
                  key={folder.id}
                  folder={folder}
                  plans={plans}
                  open={expanded.has(String(folder.id))}
                  onToggle={() => toggle(folder.id)}
                  menu={menu}
                  setMenu={setMenu}
                  onRename={() => setRenaming(folder.id)}
                  onDelete={() => setPending({ kind: 'folder', folder })}
                  drag={dragProps}
                >
                  {plans.map((plan) => (
                    <PlanRow key={plan.id} plan={plan} menu={menu} setMenu={setMenu} onOpen={openPlan} onDelete={() => setPending({ kind: 'plan', plan })} drag={dragProps} />
                  ))}
                </FolderRow>
              ),
            )}
            <UnfiledArea drag={dragProps}>
              {unfiled.map((plan) => (
                <PlanRow key={plan.id} plan={plan} menu={menu} setMenu={setMenu} onOpen={openPlan} onDelete={() => setPending({ kind: 'plan', plan })} drag={dragProps} />
              ))}
            </UnfiledArea>
          </div>
        )}
      </div>
      {card.plans.length > 0 && (
        <div className="mt-4 border-t border-slate-200 pt-3 text-right dark:border-slate-700">
          <button type="button" className="text-sm font-medium text-cyan-700 hover:underline dark:text-cyan-400" onClick={() => navigate('/dive-planner')}>
            {t('dashboard.openDivePlanner')}
          </button>
        </div>
      )}
      <ConfirmDelete
        pending={pending}
        onCancel={() => setPending(null)}
        onConfirm={() => {
          if (pending) void card.remove(pending);
          setPending(null);
        }}
      />
    </section>
  );
}

// ---- Rows ------------------------------------------------------------------------

interface DragProps {
  dragged: PlanSummary | null;
  setDragged: (plan: PlanSummary | null) => void;
  drop: (target: DropTarget) => void;
  /** Without the network nothing moves, and the menus only open plans. */
  offline: boolean;
}

/** Handlers that make an element a drop target while a plan that would move is over it. */
function useDropTarget(drag: DragProps, target: DropTarget) {
  const [over, setOver] = useState(false);
  const accepts = !drag.offline && !!drag.dragged && dropMoves(drag.dragged, target);
  const onDragOver = (event: DragEvent) => {
    if (!accepts) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'move';
    setOver(true);
  };
  return {
    over: over && accepts,
    handlers: {
      onDragOver,
      onDragEnter: onDragOver,
      onDragLeave: () => setOver(false),
      onDrop: (event: DragEvent) => {
        event.preventDefault();
        setOver(false);
        drag.drop(target);
      },
    },
  };
}

function FolderRow(props: {
  folder: PlanFolder;
  plans: PlanSummary[];
  open: boolean;
  onToggle: () => void;
  menu: OpenMenu | null;
  setMenu: (menu: OpenMenu | null) => void;
  onRename: () => void;
  onDelete: () => void;
  drag: DragProps;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  const { folder, plans, open } = props;
  const row = useDropTarget(props.drag, folder.id);
  const list = useDropTarget(props.drag, folder.id);
  const Icon = open ? FolderOpen : Folder;
  return (
    <div>
      <div {...row.handlers} className={`flex items-center gap-1 rounded-lg ${row.over ? 'ring-2 ring-indigo-500' : ''}`}>
        <button type="button" aria-expanded={open} onClick={props.onToggle} className="flex min-w-0 flex-1 items-center gap-2 rounded-lg px-2 py-2 text-left hover:bg-slate-50 dark:hover:bg-slate-800">
          <Icon className="size-5 shrink-0 text-amber-500" aria-hidden />
          <span className="truncate font-medium">{folder.name}</span>
          <span className="text-xs text-slate-500 dark:text-slate-400">{plans.length}</span>
          <ChevronRight className={`ml-auto size-4 shrink-0 transition ${open ? 'rotate-90' : ''}`} aria-hidden />
        </button>
        <RowMenu
          id={`folder-${folder.id}`}
          label={t('dashboard.actionsFor', { name: folder.name })}
          height={88}
          menu={props.menu}
          setMenu={props.setMenu}
          offline={props.drag.offline}
          items={[
            { label: t('common.edit'), run: props.onRename, needsNetwork: true },
            { label: t('common.delete'), run: props.onDelete, danger: true, needsNetwork: true },
          ]}
        />
      </div>
      {open && (
        <ul aria-label={folder.name} {...list.handlers} className={`ml-6 space-y-1 rounded-lg py-1 ${list.over ? 'bg-indigo-50 dark:bg-indigo-950/40' : ''}`}>
          {plans.length === 0 ? <li className="px-2 py-1 text-sm text-slate-500 italic dark:text-slate-400">{t('dashboard.emptyFolder')}</li> : props.children}
        </ul>
      )}
    </div>
  );
}

function UnfiledArea({ drag, children }: { drag: DragProps; children: ReactNode }) {
  const { t } = useTranslation();
  const area = useDropTarget(drag, null);
  return (
    <ul aria-label={t('dashboard.plansWithoutFolder')} {...area.handlers} className={`min-h-8 space-y-1 rounded-lg ${area.over ? 'bg-slate-100 dark:bg-slate-800' : ''}`}>
      {children}
    </ul>
  );
}

function PlanRow(props: {
  plan: PlanSummary;
  menu: OpenMenu | null;
  setMenu: (menu: OpenMenu | null) => void;
  onOpen: (plan: PlanSummary) => void;
  onDelete: () => void;
  drag: DragProps;
}) {
  const depthUnit = depthUnitFor(useMeasurement().measurementSystem);
  const { t } = useTranslation();
  const { plan, drag } = props;
  const dimmed = sameId(drag.dragged?.id, plan.id);
  return (
    <li className={`flex items-center gap-1 rounded-lg hover:bg-slate-50 dark:hover:bg-slate-800 ${dimmed ? 'opacity-40' : ''}`}>
      <span
        draggable
        role="img"
        aria-label={t('dashboard.dragPlan', { name: plan.name })}
        title={t('dashboard.dragPlan', { name: plan.name })}
        onDragStart={(event) => {
          event.dataTransfer.setData(PLAN_MIME, String(plan.id));
          event.dataTransfer.effectAllowed = 'move';
          drag.setDragged(plan);
        }}
        onDragEnd={() => drag.setDragged(null)}
        className="cursor-grab px-1 py-2 text-slate-400"
      >
        <GripVertical className="size-4" aria-hidden />
      </span>
      <button type="button" onClick={() => props.onOpen(plan)} className="flex min-w-0 flex-1 items-start gap-2 py-2 text-left">
        <FileText className="mt-0.5 size-4 shrink-0 text-cyan-600" aria-hidden />
        <span className="min-w-0">
          <span className="block truncate text-sm font-medium">{plan.name}</span>
          <span className="block text-xs text-slate-500 dark:text-slate-400">{t('divePlanner.savedPlanLine', summaryNumbers(plan, depthUnit))}</span>
        </span>
      </button>
      <RowMenu
        id={`plan-${plan.id}`}
        label={t('dashboard.actionsFor', { name: plan.name })}
        height={132}
        menu={props.menu}
        setMenu={props.setMenu}
        offline={props.drag.offline}
        items={[
          { label: t('common.load'), run: () => props.onOpen(plan) },
          { label: t('common.edit'), run: () => props.onOpen(plan) },
          { label: t('common.delete'), run: props.onDelete, danger: true, needsNetwork: true },
        ]}
      />
    </li>
  );
}

// ---- Menus ------------------------------------------------------------------------

interface OpenMenu {
  id: string;
  /** Viewport position of the menu's top-left corner. */
  left: number;
  top: number;
}

/** Below the button and right-aligned to it; above when only there is room. */
export function menuPosition(button: { left: number; right: number; top: number; bottom: number }, height: number, viewportHeight: number) {
  const below = viewportHeight - button.bottom - MENU_GAP;
  const above = button.top - MENU_GAP;
  const top = below < height && above > height ? button.top - MENU_GAP - height : button.bottom + MENU_GAP;
  return { left: button.right - MENU_WIDTH, top };
}

/** An open menu takes the focus on its first item, and closes on a press outside it, Escape, a resize or a scroll. */
function useMenuDismiss(open: boolean, panel: RefObject<HTMLDivElement | null>, button: RefObject<HTMLButtonElement | null>, close: () => void) {
  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!panel.current?.contains(target) && !button.current?.contains(target)) close();
    };
    const onKey = (event: globalThis.KeyboardEvent) => event.key === 'Escape' && close();
    document.addEventListener('pointerdown', onPointer);
    document.addEventListener('keydown', onKey);
    window.addEventListener('resize', close);
    window.addEventListener('scroll', close, true);
    panel.current?.querySelector('button')?.focus();
    return () => {
      document.removeEventListener('pointerdown', onPointer);
      document.removeEventListener('keydown', onKey);
      window.removeEventListener('resize', close);
      window.removeEventListener('scroll', close, true);
    };
  }, [open, panel, button, close]);
}

function RowMenu(props: {
  id: string;
  label: string;
  height: number;
  menu: OpenMenu | null;
  setMenu: (menu: OpenMenu | null) => void;
  items: { label: string; run: () => void; danger?: boolean; needsNetwork?: boolean }[];
  offline: boolean;
}) {
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const open = props.menu?.id === props.id;
  const { setMenu } = props;
  const close = useCallback(() => setMenu(null), [setMenu]);
  useMenuDismiss(open, panel, button, close);

  const toggle = () => {
    if (open || !button.current) return close();
    const position = menuPosition(button.current.getBoundingClientRect(), props.height, window.innerHeight);
    props.setMenu({ id: props.id, ...position });
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const items = [...(panel.current?.querySelectorAll('button') ?? [])];
    const index = items.indexOf(document.activeElement as HTMLButtonElement);
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      items[(index + (event.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length]?.focus();
    }
  };
  return (
    <>
      <button ref={button} type="button" className="icon-button" aria-label={props.label} aria-haspopup="menu" aria-expanded={open} onClick={toggle}>
        <MoreVertical className="size-4" aria-hidden />
      </button>
      {open && props.menu && (
        <div
          ref={panel}
          role="menu"
          aria-label={props.label}
          onKeyDown={onKeyDown}
          style={{ left: props.menu.left, top: props.menu.top, width: MENU_WIDTH }}
          className="fixed z-40 rounded-xl border border-slate-200 bg-white py-1 shadow-xl dark:border-slate-700 dark:bg-slate-800"
        >
          {props.items.map((item) => (
            <button
              key={item.label}
              type="button"
              role="menuitem"
              disabled={props.offline && item.needsNetwork}
              onClick={() => {
                close();
                item.run();
              }}
              className={`block w-full px-4 py-2 text-left text-sm hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-50 dark:hover:bg-slate-700 ${item.danger ? 'text-red-600 dark:text-red-400' : ''}`}
            >
              {item.label}
            </button>
          ))}
        </div>
      )}
    </>
  );
}

// ---- Name rows and the confirmation --------------------------------------------------------

function NameRow(props: { label: string; initial: string; submitLabel: string; onSubmit: (name: string) => Promise<unknown>; onCancel: () => void }) {
  const { t } = useTranslation();
  const [name, setName] = useState(props.initial);
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (busy || name.trim() === '') return;
    setBusy(true);
    try {
      await props.onSubmit(name);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="mb-3 flex flex-wrap items-center gap-2">
      <input
        autoFocus
        aria-label={props.label}
        placeholder={props.label}
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') void submit();
          if (event.key === 'Escape') props.onCancel();
        }}
        className="min-w-0 flex-1 rounded-xl border border-slate-300 bg-white px-3 py-2 text-sm dark:border-slate-700 dark:bg-slate-800/70"
      />
      <button type="button" className="btn-primary px-3 py-2 text-sm" disabled={busy || name.trim() === ''} onClick={() => void submit()}>
        {props.submitLabel}
      </button>
      <button type="button" className="btn-outline px-3 py-2 text-sm" onClick={props.onCancel}>
        {t('common.cancel')}
      </button>
    </div>
  );
}

function ConfirmDelete({ pending, onCancel, onConfirm }: { pending: PendingDelete | null; onCancel: () => void; onConfirm: () => void }) {
  const { t } = useTranslation();
  const text = !pending
    ? ''
    : pending.kind === 'plan'
      ? t('dashboard.confirmDeletePlan', { name: pending.plan.name })
      : t('dashboard.confirmDeleteFolder', { name: pending.folder.name });
  return (
    <Dialog open={pending !== null} onClose={onCancel} title={t('common.confirmDelete')}>
      <p className="text-sm text-slate-600 dark:text-slate-300">{text}</p>
      <div className="mt-6 flex justify-end gap-3">
        <button type="button" className="btn-outline" onClick={onCancel}>
          {t('common.cancel')}
        </button>
        <button type="button" onClick={onConfirm} className="rounded-xl bg-red-600 px-4 py-2 font-medium text-white hover:bg-red-700">
          {t('common.delete')}
        </button>
      </div>
    </Dialog>
  );
}
