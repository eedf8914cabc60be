// Heat haze: a rising distortion map offsets the lookup, strongest at the bottom.
uniform sampler2D base_texture;
uniform sampler2D distortionMapTexture;
uniform float time;
uniform float distortionFactor;
uniform float riseFactor;
varying vec2 p_textureCoord;
varying vec4 p_color;

void main() {
    vec2 uv = p_textureCoord;
    vec4 d = texture2D(distortionMapTexture, vec2(uv.x, uv.y - time * riseFactor));
    vec2 offset = (d.xy - 0.5) * 2.0 * distortionFactor * (1.0 - uv.y);
    gl_FragColor = p_color * texture2D(base_texture, uv + offset);
}
