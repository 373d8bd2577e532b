import { useRef, useState, type ChangeEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Camera, UserRound } from 'lucide-react';
import { notify } from '../components/notifications';
import type { CropRect } from '../service/types';
import { CropDialog, type CropResult } from './crop-dialog';
import { AVATAR_ACCEPT, decodePicture, pictureProblem } from './picture';

export interface ChosenAvatar {
  file: File;
  crop: CropRect;
  preview: string;
}

/** Round preview, "Pick a Photo" / "Change Photo", "Remove". */
export function AvatarPicker({ value, onChange }: { value: ChosenAvatar | null; onChange: (avatar: ChosenAvatar | null) => void }) {
  const { t } = useTranslation();
  const chooser = useRef<HTMLInputElement>(null);
  const [cropping, setCropping] = useState<{ file: File; image: HTMLImageElement } | null>(null);

  const choose = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Reset the chooser so the same file can be chosen again.
    event.target.value = '';
    if (!file) return;
    const problem = pictureProblem(file);
    if (problem) return notify.error(t(problem));
    try {
      setCropping({ file, image: await decodePicture(file) });
    } catch {
      notify.error(t('validation.avatar_invalid_format'));
    }
  };

  const saved = ({ crop, preview }: CropResult) => {
    if (cropping) onChange({ file: cropping.file, crop, preview });
    setCropping(null);
  };

  return (
    <div className="flex flex-col items-center gap-3">
      <div className="flex size-32 items-center justify-center overflow-hidden rounded-full bg-slate-100 ring-4 ring-cyan-500/20 dark:bg-slate-800">
        {value ? (
          <img src={value.preview} alt="" className="size-full object-cover" data-testid="avatar-preview" />
        ) : (
          <UserRound className="size-16 text-slate-400" aria-hidden />
        )}
      </div>
      <div className="flex gap-2">
        <button type="button" className="btn-secondary" onClick={() => chooser.current?.click()}>
          <Camera className="size-4" aria-hidden />
          {value ? t('signup.change_avatar') : t('signup.upload_avatar')}
        </button>
        {value && (
          <button type="button" className="btn-secondary" onClick={() => onChange(null)}>
            {t('signup.remove_avatar')}
          </button>
        )}
      </div>
      <p className="text-xs text-slate-500 dark:text-slate-400">{t('signup.avatar_upload')}</p>
      <input
        ref={chooser}
        type="file"
        accept={AVATAR_ACCEPT}
        className="hidden"
        data-testid="avatar-file"
        onChange={(event) => void choose(event)}
      />
      {cropping && <CropDialog image={cropping.image} onSave={saved} onCancel={() => setCropping(null)} />}
    </div>
  );
}
