// The page's words for what the module answers in codes and values
// (web/schedule_job.h): why there is no schedule, and what a schedule's
// notes say; and the rounding presets' plain names. The same sentences as
// tovel-calc's (cli/messages.cpp), in the page's language.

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

function fieldRefusal(code, { text, bytes, limit }, label) {
  switch (code) {
    case 'empty':
      return `${kCannot}: 「${label}」が空です。`;
    case 'too-long':
      return `${kCannot}: 「${label}」が ${bytes} バイトあり、電卓の欄に入る ${limit} バイトを` +
             '超えています。';
    case 'not-number':
      return `${kCannot}: 「${label}」の「${text}」は一つの数ではありません ` +
             '(予定表には欄全体が 1.5 や 3000000 のような数である必要があります)。';
    case 'not-whole':
      return `${kCannot}: 「${label}」の「${text}」は整数ではありません ` +
             '(1 から 2147483647 までの整数にしてください)。';
    case 'negative':
      return `${kCannot}: 「${label}」の「${text}」は負の数です (1 以上の整数にしてください)。`;
    case 'too-large':
      return `${kCannot}: 「${label}」は 2147483647 以下の整数にしてください。`;
    default:
      return `${kCannot}: 「${label}」には 1 以上の整数が必要です。`;
  }
}

function planRefusal(code, { minor, installment }, name) {
  const cents = minor === 1;
  const limit = cents ? '90071992547409.92' : '9007199254740992 円 (2^53)';
  switch (code) {
    case 'principal-not-whole':
      return `${kCannot}: 丸め「${name}」には、元金が 0 から ${limit} までの` +
             `${cents ? ' 0.01 単位の金額' : '円単位の整数'}である必要があります。`;
    case 'rate-negative':
      return `${kCannot}: 丸め「${name}」には 0 以上の年利が必要です。`;
    case 'rate-too-precise':
      return `${kCannot}: 年利が大きすぎるか桁数が多すぎるため、丸め「${name}」の利息を` +
             '正確に計算できません。';
    case 'not-finite':
      return `${kCannot}: この条件の1回あたり返済額は` +
             `${installment ? ` ${installment} で、` : ''}有限の金額ではありません。`;
    case 'interest-not-covered':
      return `丸め「${name}」の${kCannot}: 丸めた返済額が初回の利息に届かず、残高が増えていきます。`;
    case 'too-large':
      return `丸め「${name}」の${kCannot}: 金額が ${limit} を超え、正確に扱えません。`;
    default:
      return `${kCannot} (${code})。`;
  }
}

// Why there is no schedule: refusal is the answer's, labels names the
// fields by id, presets the rounding presets by name.
export function refusalText(refusal, { labels, presets }) {
  const values = refusal.values ?? {};
  if (refusal.kind === 'field') {
    return fieldRefusal(refusal.code, values, labels.get(values.field) ?? String(values.field));
  }
  if (refusal.kind === 'plan') {
    const preset = presets.find((p) => p.name === values.rounding);
    return planRefusal(refusal.code, values, preset ? presetWords(preset).label : values.rounding);
  }
  return `${kCannot} (${refusal.code})。`;
}

// A note of a whole schedule.
export function noteText({ code, values = {} }) {
  switch (code) {
    case 'ends-after-row':
      return `${values.count} 回のところ、${values.rows} 回目で返済が終わります。`;
    case 'instalment-does-not-exceed-interest':
      return '返済額が利息を超えないため元金が減らず、最終回で元金をすべて返済します。';
    case 'balance-left':
      return `最終回の後の残高: ${values.amount}`;
    case 'interest-saved':
      return `繰上返済で減った利息: ${values.amount}`;
    default:
      return '';
  }
}
