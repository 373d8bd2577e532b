import { UnitButton } from '../../components/unit-button';
import { toggleDepthUnit, type Edit, type PlanDocument } from '../plan-document';
import { depthUnitLabel } from '../plan-format';

/** The plan's depth unit inside a depth field; pressing it switches metres and feet. */
export function DepthUnitButton({ doc, edit }: { doc: PlanDocument; edit: Edit }) {
  return <UnitButton unit={depthUnitLabel(doc.depthUnit)} onPress={() => edit(toggleDepthUnit)} />;
}
