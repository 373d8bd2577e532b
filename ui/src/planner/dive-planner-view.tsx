import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AlertTriangle, Info } from 'lucide-react';
import { useMeasurement } from '../state/measurement-context';
import {
  addBailoutTank,
  addBottomGas,
  addDecoGas,
  deleteBailoutTank,
  deleteDecoTank,
  editBailoutTank,
  editBottomGas,
  editDecoGas,
  type TankSpec,
} from './plan-document';
import { useDivePlanner } from './use-dive-planner';
import { CircuitSwitch, MainPanel } from './edit/main-panel';
import { CcrTankPanel } from './edit/rebreather-panels';
import { BailoutEditor } from './edit/bailout-editor';
import { PreviousDivePanel } from './edit/previous-dive-panel';
import { LevelsPanel } from './edit/levels-panel';
import { SettingsPanel } from './edit/settings-panel';
import { TanksPanel, type TankTarget } from './edit/tanks-panel';
import { TankDialog, type TankDialogRequest } from './edit/tank-dialog';
import { PlanResultsArea, useResultsArea } from './plan-results-area';
import { SharedPlanDialog } from './shared/shared-plan-dialog';
import { PlanActions } from './plan-actions';
import { modelOf } from './plan-settings';

/** `/dive-planner`: the plan being edited, its panels and its results. */
export default function DivePlannerView() {
  const { t } = useTranslation();
  const planner = useDivePlanner();
  const { doc, edit, words } = planner;
  const { pressureUnit } = useMeasurement();
  const resultsArea = useResultsArea(planner);
  const [dialog, setDialog] = useState<{ request: TankDialogRequest; target: TankTarget } | null>(null);

  const saveTank = (tankSpec: TankSpec) => {
    const target = dialog?.target;
    if (!target) return;
    if (target.kind === 'bottom') {
      edit((d) => (d.tanks.some((tank) => tank.gas.isBottomGas) ? editBottomGas(d, tankSpec, words) : addBottomGas(d, tankSpec, words)));
    } else if (target.kind === 'deco') {
      const id = target.id;
      edit((d) => (id ? editDecoGas(d, id, tankSpec, words) : addDecoGas(d, tankSpec, words)));
    } else {
      const id = target.id;
      edit((d) => (id ? editBailoutTank(d, id, tankSpec) : addBailoutTank(d, tankSpec)));
    }
  };

  return (
    <div className="mx-auto max-w-6xl space-y-6">
      <PlanActions planner={planner} />
      <CircuitSwitch doc={doc} edit={edit} />
      <MainPanel doc={doc} edit={edit} />
      {doc.circuitType === 'closed' && (
        <>
          <CcrTankPanel doc={doc} edit={edit} />
          <BailoutEditor
            doc={doc}
            edit={edit}
            onOpen={(request, target) => setDialog({ request, target })}
            onDelete={(id) => edit((d) => deleteBailoutTank(d, id))}
          />
        </>
      )}
      <PreviousDivePanel doc={doc} edit={edit} token={planner.token} />
      {doc.multiLevel && <LevelsPanel doc={doc} edit={edit} />}
      <SettingsPanel doc={doc} edit={edit} />
      {doc.circuitType === 'open' && (
        <TanksPanel
          tanks={doc.tanks}
          profile={doc.diverProfile}
          onOpen={(request, target) => setDialog({ request, target })}
          onDelete={(id) => edit((d) => deleteDecoTank(d, id))}
        />
      )}
      <PlanResultsArea {...resultsArea} />
      <section aria-labelledby="planner-safety" className="rounded-2xl border border-amber-300 bg-amber-50 p-5 text-amber-900 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-200">
        <h2 id="planner-safety" className="mb-1 flex items-center gap-2 font-semibold">
          <AlertTriangle className="size-5" aria-hidden />
          {t('divePlanner.warningTitle')}
        </h2>
        <p className="text-sm">{t(modelOf(doc.diverProfile) === 'vpmb' ? 'divePlanner.warningTextVpmb' : 'divePlanner.warningText')}</p>
      </section>
      <section aria-labelledby="planner-about" className="rounded-2xl border border-blue-300 bg-blue-50 p-5 text-blue-900 dark:border-blue-800 dark:bg-blue-950/40 dark:text-blue-200">
        <h2 id="planner-about" className="mb-1 flex items-center gap-2 font-semibold">
          <Info className="size-5" aria-hidden />
          {t('divePlanner.infoTitle')}
        </h2>
        <p className="text-sm">{t('divePlanner.infoText')}</p>
      </section>
      <TankDialog
        request={dialog?.request ?? null}
        onClose={() => setDialog(null)}
        onSave={saveTank}
        pressureUnit={pressureUnit}
        ppo2={{ active: doc.diverProfile.activePpo2, deco: doc.diverProfile.decoPpo2 }}
        token={planner.token}
      />
      <SharedPlanDialog notice={planner.sharedNotice} onClose={planner.closeSharedNotice} />
    </div>
  );
}
