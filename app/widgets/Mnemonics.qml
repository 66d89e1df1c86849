pragma Singleton
import QtQuick

// Alt keys for the buttons of one dialog, from their labels in the current language: each
// label, in order, takes its first letter or digit that no label before it took. Qt's
// buttons take Alt plus the letter after the "&"; the theme's buttons underline it.
QtObject {
    // The labels with their "&" marks (a "&" of the text itself is doubled).
    function assign(labels) {
        const taken = [];
        const marked = [];
        for (let i = 0; i < labels.length; ++i) {
            const label = labels[i];
            let at = -1;
            for (let j = 0; j < label.length; ++j) {
                const letter = label[j].toLowerCase();
                if (letter.toUpperCase() !== letter || (letter >= "0" && letter <= "9")) {
                    if (taken.indexOf(letter) < 0) {
                        at = j;
                        taken.push(letter);
                        break;
                    }
                }
            }
            let text = "";
            for (let j = 0; j < label.length; ++j)
                text += (j === at ? "&" : "") + (label[j] === "&" ? "&&" : label[j]);
            marked.push(text);
        }
        return marked;
    }
}
