import { useTranslation } from '../i18n';
import { Badge } from '../ui';

const BADGES: Readonly<Record<string, [string, string]>> = {
  apparel: ['primary', 'sizeguides.typeApparelBadge'],
  footwear: ['warning', 'sizeguides.typeFootwearBadge'],
  bags: ['info', 'sizeguides.typeBagsBadge'],
  accessories: ['success', 'sizeguides.typeAccessoriesBadge'],
};

export function TypeBadge({ type }: { type?: unknown }) {
  const { t } = useTranslation();
  const key = type ? String(type).toLowerCase() : 'apparel';
  const [variant, label] = Object.hasOwn(BADGES, key) ? BADGES[key] : ['neutral', 'sizeguides.typeCustomBadge'];
  return (
    <Badge variant={variant} size="sm">
      {t(label)}
    </Badge>
  );
}
