# What the browser and screen-reader tests know of "Fattori climatici", written out on their
# own so that they never borrow the program's answer key.

# The effect that answers each climate factor.
RIGHT_BOX = {
    "Altitudine": "Diminuisce la temperatura",
    "Latitudine": "Maggiore o minore energia solare ricevuta dalla terra",
    "Vicinanza al mare": "Riduce le differenze di temperatura",
    "Distanza dal mare": "Aumenta le differenze di temperatura",
    "Direzione delle catene montuose": "Frena l'azione dei venti",
    "Esposizione al sole": "Aumenta la temperatura",
    "Copertura vegetale": "Rende il clima meno secco",
}
