// The page's words for what the module answers in codes and values
// (web/schedule_job.h) where the shared table of the plan's texts
// (texts/plan_texts.h), whose words the module sends with its codes, has
// none: why a field's text is no number a schedule takes; and the rounding
// presets' plain names.

// Each preset of the core (plan/rounding.h) by what it does, and where its
// convention comes from for the note beside the choice. A preset the page
// does not know is shown by its name and the core's description.
const kPresetNames = {
  'exact': ['丸めなし (電卓と同じ計算)',
            '電卓の返済額をそのまま使い、利息も丸めずに計算します。最終回で残高を精算します。'],
  'yen-floor': ['円未満切り捨て',
                '返済額と毎回の利息の円未満を切り捨て、最終回で残高を精算します。' +
                '国内の金融機関の返済予定表の方式です。'],
  'yen-floor-level': ['円未満切り捨て、最終回も同額',
                      '返済額と毎回の利息の円未満を切り捨て、最終回も同じ返済額にします。' +
                      '総返済額は返済額 × 回数で、最終回の後の残高を示します。'],
  'yen-ceiling': ['返済額は円未満切り上げ',
                  '返済額の円未満を切り上げ、毎回の利息の円未満は切り捨て、最終回で残高を精算します。' +
                  '返済額を切り上げて示す金融機関の方式です。'],
  'yen-nearest': ['円未満四捨五入',
                  '返済額と毎回の利息の円未満を四捨五入し、最終回で残高を精算します。' +
                  '四捨五入で示す金融機関の方式です。'],
  'cent': ['0.01 円単位に四捨五入',
           '返済額と毎回の利息を 0.01 円単位に四捨五入します。' +
           '毎回丸める金融電卓の方式です。'],
};

export const kMethodNames = { 'level': '元利均等', 'equal-principal': '元金均等' };

// {label, note} of a preset ({name, description} of the build's description).
export function presetWords({ name, description }) {
  const [label, note] = kPresetNames[name] ?? [name, description];
  return { label, note: `${note} (tovel-calc の --rounding ${name})` };
}

const kCannot = '予定表を作れません';

// What is wrong with a field's text, in a sentence that names it.
export function fieldProblem(code, { text, bytes, limit }, label) {
  switch (code) {
    case 'empty':
      return `「${label}」が空です。`;
    case 'too-long':
      return `「${label}」が ${bytes} バイトあり、電卓の欄に入る ${limit} バイトを` +
             '超えています。';
    case 'not-number':
      return `「${label}」の「${text}」は一つの数ではありません ` +
             '(予定表には欄全体が 1.5 や 3000000 のような数である必要があります)。';
    case 'not-whole':
      return `「${label}」の「${text}」は整数ではありません ` +
             '(1 から 2147483647 までの整数にしてください)。';
    case 'negative':
      return `「${label}」の「${text}」は負の数です (1 以上の整数にしてください)。`;
    case 'too-large':
      return `「${label}」は 2147483647 以下の整数にしてください。`;
    case 'not-year-month':
    case 'not-month':
      return `「${label}」の「${text}」は年月ではありません (例: 2025-04)。`;
    case 'month-not-dated':
      return `「${label}」を年月で書くには、「返済開始年月」を入れてください。`;
    case 'month-not-row':
      return `「${label}」の ${text} に当たる返済がありません (返済開始年月より前か、返済と返済の間)。`;
    default:
      return `「${label}」には 1 以上の整数が必要です。`;
  }
}

function fieldRefusal(code, values, label) {
  return `${kCannot}: ${fieldProblem(code, values, label)}`;
}

// How the page names what the shared texts name (web/schedule_job.h,
// PlanNames), for the preset chosen.
export function planNames(labels, ids, preset) {
  return { 'principal-name': `「${labels.get(ids.principal)}」`,
           'rate-name': `「${labels.get(ids.rate)}」`,
           'rounding-name': '丸め',
           'policy-name': `「${presetWords(preset).label}」` };
}

// What the plan part says of its own forms (web/figures.js), by problem.
export function formProblem({ problem, values }, label) {
  switch (problem) {
    case 'grouping':
      return `「${label}」の桁区切りのカンマは 3 桁ごとに置いてください (例: 30,000,000)。`;
    case 'amount-form':
      return `「${label}」は 30000000、30,000,000、3,000万、3億5,000万 のように書いてください。`;
    case 'year-month-form':
      return `「${label}」は 2025-04、2025年4月 のように書いてください。`;
    case 'term-form':
      return `「${label}」は 35年、35年6か月、6か月、420回 のように書いてください。`;
    case 'term-per-year':
      return `「${label}」を年と月から回数にするには、年間返済回数が 1 以上の整数である必要があります。`;
    case 'term-months':
      return `年 ${values.perYear} 回の返済では ${values.months} か月は回数になりません ` +
             '(回数で書くこともできます。例: 420回)。';
    default:
      return `「${label}」を読めません。`;
  }
}

// Why there is no schedule: refusal is the answer's; labels names the
// fields by id.
export function refusalText(refusal, labels) {
  if (refusal.text) {
    return refusal.text.ja;
  }
  const values = refusal.values ?? {};
  if (refusal.kind === 'field') {
    return fieldRefusal(refusal.code, values, labels.get(values.field) ?? String(values.field));
  }
  return `${kCannot} (${refusal.code})。`;
}
