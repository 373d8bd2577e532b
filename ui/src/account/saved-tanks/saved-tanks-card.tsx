import { useEffect, useId, useRef, useState, type DragEvent, type KeyboardEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { ChevronRight, Cylinder, Folder, FolderOpen, FolderPlus, GripVertical, MoreVertical, PackageOpen, Plus } from 'lucide-react';
import { Dialog } from '../../components/dialog';
import { Spinner } from '../../components/spinner';
import { useNeedsNetwork, type NetworkControl } from '../../components/needs-network';
import type { SavedTank, TankFolder } from '../../service/types';
import { tankDetail } from './format';
import { TankForm } from './tank-form';
import { useSavedTanks, type PendingDelete, type SavedTanksState } from './use-saved-tanks';

type DropTarget = number | 'root' | null;
type MenuState = { key: string; anchor: DOMRect } | null;

/** The dashboard's library of tank configurations, in one level of folders. */
export function SavedTanksCard() {
  const { t } = useTranslation();
  const library = useSavedTanks();
  const titleId = useId();
  const network = useNeedsNetwork('saving');
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(new Set());
  const [form, setForm] = useState<{ tank: SavedTank | null } | null>(null);
  const [newFolder, setNewFolder] = useState<string | null>(null);
  const [renaming, setRenaming] = useState<{ id: number; text: string } | null>(null);
  const [menu, setMenu] = useState<MenuState>(null);
  const [pendingDelete, setPendingDelete] = useState<PendingDelete | null>(null);

  const toggle = (id: number) =>
    setExpanded((set) => {
      const next = new Set(set);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const menuFor = (key: string) => ({
    open: menu?.key === key,
    onToggle: (anchor: DOMRect) => setMenu((m) => (m?.key === key ? null : { key, anchor })),
    control: network.control,
  });

  return (
    <section aria-labelledby={titleId} className="card flex flex-col p-5 sm:p-6">
      <CardHeader titleId={titleId} control={network.control} onNewFolder={() => setNewFolder('')} onAddTank={() => setForm({ tank: null })} />
      {network.reason && <div className="mt-3">{network.reason}</div>}

      {newFolder !== null && (
        <NameRow
          text={newFolder}
          onText={setNewFolder}
          confirmLabel={t('common.create')}
          onConfirm={async () => {
            if (await library.createFolder(newFolder)) setNewFolder(null);
          }}
          onCancel={() => setNewFolder(null)}
        />
      )}

      <div className="mt-4 max-h-[28rem] min-h-32 overflow-y-auto pr-1" onScroll={() => setMenu(null)}>
        <LibraryBody library={library} network={network} expanded={expanded} onToggle={toggle} renaming={renaming} onRenaming={setRenaming} menuFor={menuFor} onAddTank={() => setForm({ tank: null })} />
      </div>

      {menu && (
        <LibraryRowMenu
          menu={menu}
          library={library}
          onClose={() => setMenu(null)}
          onEditTank={(tank) => setForm({ tank })}
          onRenameFolder={setRenaming}
          onDelete={setPendingDelete}
        />
      )}

      {form && <TankForm tank={form.tank} folders={library.folders} onSave={library.saveTank} onClose={() => setForm(null)} />}
      <DeleteDialog pending={pendingDelete} library={library} onClose={() => setPendingDelete(null)} />
    </section>
  );
}

function CardHeader({ titleId, control, onNewFolder, onAddTank }: { titleId: string; control: NetworkControl; onNewFolder: () => void; onAddTank: () => void }) {
  const { t } = useTranslation();
  return (
    <header className="flex items-start justify-between gap-3">
      <div>
        <h2 id={titleId} className="text-lg font-semibold text-slate-900 dark:text-white">
          {t('dashboard.savedTanks')}
        </h2>
        <p className="text-sm text-slate-500 dark:text-slate-400">{t('dashboard.savedTanksSubtitle')}</p>
      </div>
      <div className="flex gap-1">
        <button type="button" className="icon-button" aria-label={t('dashboard.createFolder')} title={t('dashboard.createFolder')} {...control} onClick={onNewFolder}>
          <FolderPlus className="size-5" aria-hidden />
        </button>
        <button type="button" className="icon-button" aria-label={t('dashboard.addTank')} title={t('dashboard.addTank')} {...control} onClick={onAddTank}>
          <Plus className="size-5" aria-hidden />
        </button>
      </div>
    </header>
  );
}

type Network = ReturnType<typeof useNeedsNetwork>;
type Renaming = { id: number; text: string } | null;
type TreeProps = {
  library: SavedTanksState;
  network: Network;
  expanded: ReadonlySet<number>;
  onToggle: (folderId: number) => void;
  renaming: Renaming;
  onRenaming: (renaming: Renaming) => void;
  menuFor: (key: string) => MenuHandle;
};

/** The list's place: a spinner while loading, the load error, an empty-library hint, or the folder tree. */
function LibraryBody({ onAddTank, ...tree }: TreeProps & { onAddTank: () => void }) {
  const { t } = useTranslation();
  const { library, network } = tree;
  if (library.loading && library.tanks.length === 0 && library.folders.length === 0)
    return (
      <div className="flex justify-center py-8" role="status" aria-label={t('common.loading')}>
        <Spinner />
      </div>
    );
  if (library.loadError) return <p className="py-6 text-center text-sm text-red-600 dark:text-red-400">{library.loadError}</p>;
  if (library.tanks.length === 0 && library.folders.length === 0)
    return (
      <div className="flex flex-col items-center gap-2 py-8 text-center text-slate-500 dark:text-slate-400">
        <PackageOpen className="size-10" aria-hidden />
        <p>{t('dashboard.noSavedTanks')}</p>
        <button type="button" className="text-sm font-medium text-cyan-700 hover:underline disabled:opacity-50 disabled:no-underline dark:text-cyan-300" {...network.control} onClick={onAddTank}>
          {t('dashboard.createFirstTank')}
        </button>
      </div>
    );
  return <TankTree {...tree} />;
}

/** Dragging a tank onto a folder (or onto the loose list) moves it there. */
function useTankDrag(library: SavedTanksState, offline: boolean) {
  const [dropTarget, setDropTarget] = useState<DropTarget>(null);
  const [dragged, setDragged] = useState<number | null>(null);
  const draggedTank = library.tanks.find((tank) => tank.id === dragged) ?? null;

  const drop = (event: DragEvent, target: number | null) => {
    event.preventDefault();
    setDropTarget(null);
    setDragged(null);
    const id = Number(event.dataTransfer.getData('tankId'));
    const tank = Number.isInteger(id) ? library.tanks.find((item) => item.id === id) : undefined;
    if (tank && tank.folder_id !== target) void library.moveTank(tank, target);
  };
  const dropZone = (target: number | null, accepts: boolean) =>
    accepts && !offline
      ? {
          onDragOver: (event: DragEvent) => {
            event.preventDefault();
            event.dataTransfer.dropEffect = 'move';
            setDropTarget(target ?? 'root');
          },
          onDragLeave: () => setDropTarget(null),
          onDrop: (event: DragEvent) => drop(event, target),
        }
      : {};
  const start = (id: number) => setDragged(id);
  const end = () => {
    setDragged(null);
    setDropTarget(null);
  };
  return { dropTarget, dragged, draggedTank, dropZone, start, end };
}

type TankDrag = ReturnType<typeof useTankDrag>;

function TankTree({ library, network, expanded, onToggle, renaming, onRenaming, menuFor }: TreeProps) {
  const { t } = useTranslation();
  const drag = useTankDrag(library, network.offline);
  const loose = library.tanks.filter((tank) => tank.folder_id === null || !library.folders.some((f) => f.id === tank.folder_id));
  const tankRow = (tank: SavedTank, indented: boolean) => (
    <TankRow key={tank.id} tank={tank} indented={indented} dimmed={drag.dragged === tank.id} onDragStart={() => drag.start(tank.id)} onDragEnd={drag.end} menu={menuFor(`tank-${tank.id}`)} />
  );
  return (
    <ul className="space-y-1" aria-label={t('dashboard.savedTanks')}>
      {library.folders.map((folder) => (
        <FolderItem
          key={folder.id}
          folder={folder}
          inside={library.tanks.filter((tank) => tank.folder_id === folder.id)}
          open={expanded.has(folder.id)}
          onToggle={() => onToggle(folder.id)}
          drag={drag}
          library={library}
          renaming={renaming}
          onRenaming={onRenaming}
          menuFor={menuFor}
          tankRow={tankRow}
        />
      ))}
      <li className={`min-h-4 rounded-xl ${drag.dropTarget === 'root' ? 'ring-2 ring-slate-400' : ''}`} {...drag.dropZone(null, drag.draggedTank !== null && drag.draggedTank.folder_id !== null)}>
        <ul className="space-y-1" aria-label={t('dashboard.tanksWithoutFolder')}>
          {loose.map((tank) => tankRow(tank, false))}
        </ul>
      </li>
    </ul>
  );
}

type FolderItemProps = Pick<TreeProps, 'library' | 'renaming' | 'onRenaming' | 'menuFor'> & {
  folder: TankFolder;
  inside: SavedTank[];
  open: boolean;
  onToggle: () => void;
  drag: TankDrag;
  tankRow: (tank: SavedTank, indented: boolean) => ReactNode;
};

/** One folder: its row (or its rename field), and its tanks when open. */
function FolderItem({ folder, inside, open, onToggle, drag, library, renaming, onRenaming, menuFor, tankRow }: FolderItemProps) {
  const { t } = useTranslation();
  const accepts = drag.draggedTank !== null && drag.draggedTank.folder_id !== folder.id;
  const ring = drag.dropTarget === folder.id ? 'ring-2 ring-teal-500' : '';
  return (
    <li className={`rounded-xl ${ring}`} {...drag.dropZone(folder.id, accepts)}>
      {renaming?.id === folder.id ? (
        <NameRow
          text={renaming.text}
          onText={(text) => onRenaming({ id: folder.id, text })}
          confirmLabel={t('common.save')}
          onConfirm={async () => {
            if (await library.renameFolder(folder.id, renaming.text)) onRenaming(null);
          }}
          onCancel={() => onRenaming(null)}
        />
      ) : (
        <FolderRow folder={folder} count={inside.length} open={open} onToggle={onToggle} menu={menuFor(`folder-${folder.id}`)} />
      )}
      {open && (
        <ul className="ml-6 space-y-1 border-l border-slate-200 pl-2 dark:border-slate-800" aria-label={folder.name}>
          {inside.length === 0 ? <li className="px-2 py-1 text-sm italic text-slate-500 dark:text-slate-400">{t('dashboard.emptyFolder')}</li> : inside.map((tank) => tankRow(tank, true))}
        </ul>
      )}
    </li>
  );
}

/** The open row menu: Edit opens the tank's form or the folder's rename field; Delete asks first. */
function LibraryRowMenu({
  menu,
  library,
  onClose,
  onEditTank,
  onRenameFolder,
  onDelete,
}: {
  menu: NonNullable<MenuState>;
  library: SavedTanksState;
  onClose: () => void;
  onEditTank: (tank: SavedTank | null) => void;
  onRenameFolder: (renaming: Renaming) => void;
  onDelete: (pending: PendingDelete) => void;
}) {
  return (
    <RowMenu
      anchor={menu.anchor}
      onClose={onClose}
      onEdit={() => {
        const [kind, id] = splitKey(menu.key);
        onClose();
        if (kind === 'tank') onEditTank(library.tanks.find((tank) => tank.id === id) ?? null);
        else onRenameFolder({ id, text: library.folders.find((f) => f.id === id)?.name ?? '' });
      }}
      onDelete={() => {
        const [kind, id] = splitKey(menu.key);
        onClose();
        const name = (kind === 'tank' ? library.tanks : library.folders).find((item) => item.id === id)?.name ?? '';
        onDelete({ kind, id, name });
      }}
    />
  );
}

const splitKey = (key: string): ['tank' | 'folder', number] => {
  const [kind, id] = key.split('-');
  return [kind as 'tank' | 'folder', Number(id)];
};

type MenuHandle = { open: boolean; onToggle: (anchor: DOMRect) => void; control: NetworkControl };

function MenuButton({ name, menu }: { name: string; menu: MenuHandle }) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      data-row-menu
      aria-label={t('dashboard.actionsFor', { name })}
      aria-haspopup="menu"
      aria-expanded={menu.open}
      {...menu.control}
      className="rounded-lg p-1.5 text-slate-400 hover:bg-slate-200/70 hover:text-slate-700 disabled:opacity-50 dark:hover:bg-slate-800 dark:hover:text-slate-200"
      onClick={(event) => {
        event.stopPropagation();
        menu.onToggle(event.currentTarget.getBoundingClientRect());
      }}
    >
      <MoreVertical className="size-4" aria-hidden />
    </button>
  );
}

function FolderRow({ folder, count, open, onToggle, menu }: { folder: TankFolder; count: number; open: boolean; onToggle: () => void; menu: MenuHandle }) {
  const Icon = open ? FolderOpen : Folder;
  return (
    <div className="flex items-center gap-1 rounded-xl hover:bg-slate-100 dark:hover:bg-slate-800/60">
      <button type="button" aria-expanded={open} onClick={onToggle} className="flex min-w-0 flex-1 items-center gap-2 px-2 py-2 text-left">
        <Icon className="size-5 shrink-0 text-teal-500" aria-hidden />
        <span className="truncate font-medium text-slate-800 dark:text-slate-100">{folder.name}</span>
        <span className="rounded-full bg-slate-200 px-2 text-xs text-slate-600 dark:bg-slate-700 dark:text-slate-300">{count}</span>
        <ChevronRight className={`ml-auto size-4 shrink-0 text-slate-400 transition ${open ? 'rotate-90' : ''}`} aria-hidden />
      </button>
      <MenuButton name={folder.name} menu={menu} />
    </div>
  );
}

function TankRow({
  tank,
  indented,
  dimmed,
  onDragStart,
  onDragEnd,
  menu,
}: {
  tank: SavedTank;
  indented: boolean;
  dimmed: boolean;
  onDragStart: () => void;
  onDragEnd: () => void;
  menu: MenuHandle;
}) {
  const { t } = useTranslation();
  const row = useRef<HTMLLIElement>(null);
  return (
    <li ref={row} className={`flex items-center gap-2 rounded-xl px-1 py-1.5 hover:bg-slate-100 dark:hover:bg-slate-800/60 ${dimmed ? 'opacity-40' : ''} ${indented ? '' : ''}`}>
      <span
        draggable
        role="button"
        tabIndex={-1}
        aria-label={t('dashboard.dragTank', { name: tank.name })}
        className="cursor-grab text-slate-400"
        onDragStart={(event) => {
          event.dataTransfer.setData('tankId', String(tank.id));
          event.dataTransfer.effectAllowed = 'move';
          if (row.current) event.dataTransfer.setDragImage(row.current, 20, 20);
          onDragStart();
        }}
        onDragEnd={onDragEnd}
      >
        <GripVertical className="size-4" aria-hidden />
      </span>
      <Cylinder className={`size-5 shrink-0 ${tank.is_bottom_gas ? 'text-blue-500' : 'text-orange-500'}`} aria-hidden />
      <span className="min-w-0 flex-1">
        <span className="block truncate font-medium text-slate-800 dark:text-slate-100">{tank.name}</span>
        <span className="block truncate text-xs text-slate-500 dark:text-slate-400">{tankDetail(tank)}</span>
      </span>
      <MenuButton name={tank.name} menu={menu} />
    </li>
  );
}

const MENU_WIDTH = 144;
const MENU_HEIGHT = 88;

/** The floating Edit / Delete menu of one row, kept inside the window. */
function RowMenu({ anchor, onClose, onEdit, onDelete }: { anchor: DOMRect; onClose: () => void; onEdit: () => void; onDelete: () => void }) {
  const { t } = useTranslation();
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const press = (event: PointerEvent) => {
      const target = event.target as Element | null;
      if (panel.current?.contains(target) || target?.closest?.('[data-row-menu]')) return;
      onClose();
    };
    document.addEventListener('pointerdown', press, true);
    window.addEventListener('resize', onClose);
    window.addEventListener('scroll', onClose, true);
    return () => {
      document.removeEventListener('pointerdown', press, true);
      window.removeEventListener('resize', onClose);
      window.removeEventListener('scroll', onClose, true);
    };
  }, [onClose]);
  const below = window.innerHeight - anchor.bottom;
  const top = below < MENU_HEIGHT && anchor.top > MENU_HEIGHT ? anchor.top - MENU_HEIGHT : anchor.bottom + 4;
  return createPortal(
    <div
      ref={panel}
      role="menu"
      style={{ position: 'fixed', top, left: anchor.right - MENU_WIDTH, width: MENU_WIDTH }}
      className="z-40 overflow-hidden rounded-xl border border-slate-200 bg-white py-1 shadow-xl dark:border-slate-700 dark:bg-slate-900"
    >
      <MenuItem onClick={onEdit}>{t('common.edit')}</MenuItem>
      <MenuItem onClick={onDelete} danger>
        {t('common.delete')}
      </MenuItem>
    </div>,
    document.body,
  );
}

function MenuItem({ children, onClick, danger = false }: { children: ReactNode; onClick: () => void; danger?: boolean }) {
  return (
    <button
      type="button"
      role="menuitem"
      onClick={onClick}
      className={`block w-full px-4 py-2 text-left text-sm hover:bg-slate-100 dark:hover:bg-slate-800 ${danger ? 'text-red-600 dark:text-red-400' : 'text-slate-700 dark:text-slate-200'}`}
    >
      {children}
    </button>
  );
}

/** The inline text row of a new or renamed folder: Enter confirms, Escape cancels. */
function NameRow({ text, onText, confirmLabel, onConfirm, onCancel }: { text: string; onText: (text: string) => void; confirmLabel: string; onConfirm: () => void; onCancel: () => void }) {
  const { t } = useTranslation();
  const keys = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && text.trim()) {
      event.preventDefault();
      onConfirm();
    }
    if (event.key === 'Escape') {
      event.preventDefault();
      onCancel();
    }
  };
  return (
    <div className="mt-3 flex items-center gap-2">
      <input
        autoFocus
        aria-label={t('dashboard.folderName')}
        placeholder={t('dashboard.folderName')}
        value={text}
        onChange={(event) => onText(event.target.value)}
        onKeyDown={keys}
        className="min-w-0 flex-1 rounded-lg border border-slate-300 bg-white px-3 py-1.5 text-sm text-slate-900 focus:border-cyan-500 focus:outline-none focus:ring-2 focus:ring-cyan-500/30 dark:border-slate-700 dark:bg-slate-800/70 dark:text-white"
      />
      <button type="button" className="rounded-lg bg-cyan-600 px-3 py-1.5 text-sm font-semibold text-white disabled:opacity-50" disabled={!text.trim()} onClick={onConfirm}>
        {confirmLabel}
      </button>
      <button type="button" className="btn-secondary" onClick={onCancel}>
        {t('common.cancel')}
      </button>
    </div>
  );
}

function DeleteDialog({ pending, library, onClose }: { pending: PendingDelete | null; library: SavedTanksState; onClose: () => void }) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  return (
    <Dialog open={pending !== null} onClose={onClose} title={t('common.confirmDelete')}>
      {pending && (
        <>
          <p className="text-slate-600 dark:text-slate-300">
            {t(pending.kind === 'tank' ? 'dashboard.confirmDeleteTank' : 'dashboard.confirmDeleteFolder', { name: pending.name })}
          </p>
          <div className="mt-6 flex justify-end gap-3">
            <button type="button" className="btn-secondary" onClick={onClose}>
              {t('common.cancel')}
            </button>
            <button
              type="button"
              disabled={busy}
              className="rounded-xl bg-red-600 px-4 py-2 text-sm font-semibold text-white hover:bg-red-700 disabled:opacity-60"
              onClick={async () => {
                setBusy(true);
                await library.remove(pending);
                setBusy(false);
                onClose();
              }}
            >
              {t('common.delete')}
            </button>
          </div>
        </>
      )}
    </Dialog>
  );
}
